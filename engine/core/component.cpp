/*
 * Forwards a component's calls to its game object, and through that to the world and the world's
 * scheduler. Calls that reach the world dereference gameObject_, so they need an attached
 * component; typeName, contactHooks, SetEnabled and isActiveAndEnabled also work without one.
 */
#include "engine/core/component.h"

#include "engine/core/reflection.h"
#include "engine/core/world_internal.h"

namespace hs {

Transform& Component::transform() const {
    return gameObject_->transform();
}
World& Component::world() const {
    return gameObject_->world();
}
const Time& Component::time() const {
    return gameObject_->world().time;
}
const char* Component::typeName() const {
    return type_ ? type_->name.c_str() : "Component";
}

// Keeps type_ and typeIndex_ in step: ComponentAs reads only the index, and at -1 it does a plain
// dynamic_cast instead of using its per-type cache.
void Component::SetType(const TypeInfo* type) {
    type_ = type;
    typeIndex_ = type ? type->index : -1;
}

unsigned char Component::contactHooks() const {
    return type_ ? type_->contactHooks : static_cast<unsigned char>(kAllContactHooks);
}

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is already changed here, so isActiveAndEnabled gives the new state during this
    // call. Without a game object only the flag changes.
    if (gameObject_) WorldAccess::OnEnabledChanged(world(), *this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Routines and delayed calls belong to the world's scheduler.
static Scheduler& SchedulerOf(const Component& c) {
    return WorldAccess::scheduler(c.world());
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return SchedulerOf(*this).StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle& handle) {
    // A handle without a state skips the scheduler, but Reset runs either way.
    if (handle.state()) SchedulerOf(*this).StopRoutine(handle.state());
    handle.Reset();
}
void Component::StopAllRoutines() {
    SchedulerOf(*this).StopRoutinesOf(*this);
}

void Component::Invoke(std::string_view name, float seconds) {
    SchedulerOf(*this).Invoke(*this, name, seconds);
}
void Component::CancelInvoke() {
    SchedulerOf(*this).CancelInvoke(*this, {});
}
void Component::CancelInvoke(std::string_view name) {
    SchedulerOf(*this).CancelInvoke(*this, name);
}
bool Component::IsInvoking(std::string_view name) const {
    return SchedulerOf(*this).IsInvoking(*this, name);
}

}  // namespace hs
