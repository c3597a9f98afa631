/*
 * Forwards component requests to the owning game object and its world. Most calls here dereference
 * the owner unchecked, so the component must already be attached to a game object; typeName,
 * SetEnabled and isActiveAndEnabled also work before that.
 */
#include "engine/core/component.h"

#include "engine/core/reflection.h"
#include "engine/core/world.h"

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

void Component::SetEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // The flag is stored before the world is told, so the world reads the new value. An unattached
    // component only records it.
    if (gameObject_) world().OnEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return world().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle& handle) {
    // A handle without state skips the world call but is still reset.
    if (handle.state()) world().StopRoutine(handle.state());
    handle.Reset();
}
void Component::StopAllRoutines() {
    world().StopRoutinesOf(*this);
}

void Component::Invoke(std::string_view name, float seconds) {
    world().Invoke(*this, name, seconds);
}
void Component::CancelInvoke() {
    world().CancelInvoke(*this, {});
}
void Component::CancelInvoke(std::string_view name) {
    world().CancelInvoke(*this, name);
}
bool Component::IsInvoking(std::string_view name) const {
    return world().IsInvoking(*this, name);
}

}  // namespace hs
