/*
 * Runs a world's routines and delayed calls. A started routine runs at once to its first wait,
 * then ResumeRoutines continues it in the phase that serves that wait; ended routines stay listed,
 * marked done, until Compact. Delayed calls sit in a list sorted by due time that RunInvokes works
 * off from the front. Routines can start or stop others while a pass is running, so the loops go
 * by index and Compact has to run outside them.
 */
#include "engine/core/scheduler.h"

#include <algorithm>

#include "engine/core/block_pool.h"
#include "engine/core/guarded_call.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs {

// ---------------------------------------------------------------- routines

RoutineHandle Scheduler::StartRoutine(Component& owner, Routine routine) {
    // From here the frame belongs to this function, so the inactive path below must destroy it
    // itself.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    if (!owner.gameObject_->activeInHierarchy() || owner.markedForDestroy_) {
        // Inactive objects cannot run routines.
        world_.log().Error(std::string("StartRoutine: ") + owner.gameObject_->name +
                           " is inactive");
        h.destroy();
        return {};
    }
    auto s = std::allocate_shared<RoutineState>(block_pool::Allocator<RoutineState>());
    s->handle = h;
    s->world = &world_;
    s->owner = &owner;
    owner.startedRoutine_ = true;
    s->ownerLife = owner.life();
    // Has to precede Resume: the first co_await reads the state through the promise. The entry is
    // also listed before it runs, so a stop by owner issued from the routine's own body finds it.
    h.promise().state = s.get();
    routines_.push_back(s);
    Resume(*s);
    return RoutineHandle(s);
}

std::shared_ptr<RoutineState> Scheduler::StartChildRoutine(RoutineState& parent, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h || !parent.owner) return nullptr;
    auto s = std::allocate_shared<RoutineState>(block_pool::Allocator<RoutineState>());
    s->handle = h;
    s->world = &world_;
    // The child shares the parent's owner, so StopRoutinesOf ends both, and the owner's
    // startedRoutine_ flag was already set when the outermost routine began.
    s->owner = parent.owner;
    s->ownerLife = parent.ownerLife;
    h.promise().state = s.get();
    routines_.push_back(s);
    Resume(*s);
    return s;
}

void Scheduler::Resume(RoutineState& s) {
    s.running = true;
    // Cleared before resuming because the next co_await fills these in again during the resume
    // call.
    s.wait = WaitKind::None;
    s.waitFor.reset();
    s.handle.resume();
    s.running = false;
    // A routine stopped while running gets as far as its next suspension and is destroyed here,
    // whatever it was about to wait for.
    if (s.handle.done() || s.stopRequested) {
        s.done = true;
        s.handle.destroy();
        s.handle = {};
        needsCompact_ = true;
    }
}

void Scheduler::StopRoutine(const std::shared_ptr<RoutineState>& s) {
    if (!s || s->done) return;
    // A frame may not be destroyed while it is executing, so the stop is left for Resume to carry
    // out.
    if (s->running) {
        s->stopRequested = true;
        return;
    }
    // Marked done before the frame goes: destroying it runs the destructors of its locals, and one
    // that stops this same routine again then returns at the top.
    s->done = true;
    s->handle.destroy();
    s->handle = {};
    needsCompact_ = true;
}

void Scheduler::StopRoutinesOf(const Component& owner) {
    // Destroys come by the dozen a frame (shots): those that never ran a routine skip the list.
    if (!owner.startedRoutine_) return;
    for (size_t i = 0; i < routines_.size(); ++i)
        if (routines_[i]->owner == &owner) StopRoutine(routines_[i]);
}

void Scheduler::StopRoutinesOf(const GameObject& go) {
    bool any = false;
    for (const auto& c : go.components()) any = any || c->startedRoutine_;
    if (!any) return;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* s = routines_[i].get();
        // Ended entries remain in the list and their owner may be gone, so done is tested before
        // the owner is followed.
        if (!s->done && s->owner && s->owner->gameObject_ == &go) StopRoutine(routines_[i]);
    }
}

void Scheduler::ResumeRoutines(WaitKind phase) {
    const Time& time = world_.time;
    const long long endOfFrameCount = world_.endOfFrameCount();
    // The count is fixed at the start, so routines started during this pass, which have already
    // run to their first wait, are not looked at until the next one.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->done || s->running) continue;
        bool due = false;
        switch (s->wait) {
            case WaitKind::GameTime:
                // Wait(0.5) begun in frame 100 at time 2.0 has until 2.5: it is due in the first
                // GameTime pass after frame 100 whose time is at least 2.5.
                due = phase == WaitKind::GameTime && time.frameCount > s->stamp &&
                      time.timeD >= s->until;
                break;
            case WaitKind::RealTime:
                due = phase == WaitKind::GameTime && time.frameCount > s->stamp &&
                      time.realD >= s->until;
                break;
            case WaitKind::NextFrame:
                due = phase == WaitKind::GameTime && time.frameCount > s->stamp;
                break;
            case WaitKind::Routine:
                // A child is listed after its parent, so when it ends during a GameTime pass the
                // parent has already been passed over and continues in the next one.
                due = phase == WaitKind::GameTime && (!s->waitFor || s->waitFor->done);
                break;
            case WaitKind::EndOfFrame:
                due = phase == WaitKind::EndOfFrame && s->stamp < endOfFrameCount;
                break;
            case WaitKind::FixedStep:
                due = phase == WaitKind::FixedStep && s->stamp < time.fixedStepCount;
                break;
            case WaitKind::None:
                break;
        }
        if (!due) continue;
        if (s->ownerLife.expired()) {
            StopRoutine(routines_[i]);
            continue;
        }
        // Holds its own reference so that the state outlives the resume whatever the routine does
        // to the list.
        std::shared_ptr<RoutineState> keep = routines_[i];
        Resume(*keep);
    }
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::Invoke(Component& c, std::string_view name, float seconds) {
    const OperationInfo* op = c.type_ ? c.type_->FindOperation(name) : nullptr;
    if (!op) {
        world_.log().Error(std::string("Invoke: ") + c.typeName() + " has no operation \"" +
                           std::string(name) + "\"");
        return;
    }
    // A negative delay counts as zero. The order number lets RunInvokes tell calls made before it
    // began from those made during it.
    Invocation inv{&c, c.life(), op, world_.time.timeD + std::max(0.0f, seconds), invokeOrder_++};
    auto it =
        std::upper_bound(invokes_.begin(), invokes_.end(), inv,
                         [](const Invocation& a, const Invocation& b) { return a.due < b.due; });
    invokes_.insert(it, std::move(inv));
}

void Scheduler::CancelInvoke(const Component& c, std::string_view name) {
    // An empty name matches every operation of the component.
    std::erase_if(invokes_, [&](const Invocation& inv) {
        return inv.target == &c && (name.empty() || inv.op->name == name);
    });
}

bool Scheduler::IsInvoking(const Component& c, std::string_view name) const {
    for (const Invocation& inv : invokes_)
        if (inv.target == &c && !inv.life.expired() && (name.empty() || inv.op->name == name))
            return true;
    return false;
}

void Scheduler::RunInvokes() {
    const long long limit = invokeOrder_;  // calls scheduled while running wait for the next frame
    size_t i = 0;
    while (i < invokes_.size()) {
        Invocation& inv = invokes_[i];
        // The list is sorted by due time, so the first call not yet due ends the pass.
        if (inv.due > world_.time.timeD) break;
        // With limit 5, a running operation that calls Invoke with no delay gets order 5 and is
        // due now; it is stepped over here and left for the next RunInvokes.
        if (inv.order >= limit) {
            ++i;
            continue;
        }
        // Copied and erased before the call, because the operation may itself add or cancel calls
        // and so move the entry inv refers to.
        Invocation cur = inv;
        invokes_.erase(invokes_.begin() + i);
        if (cur.life.expired()) continue;  // dropped: its object was destroyed
        Guarded(world_.log(), *cur.target, cur.op->name.c_str(),
                [&cur] { cur.op->call(*cur.target); });
    }
}

void Scheduler::Compact() {
    needsCompact_ = false;
    // RoutineHandles share the state, so those still held keep reading done after the entry is
    // erased.
    std::erase_if(routines_, [](auto& r) { return r->done; });
    std::erase_if(invokes_, [](auto& inv) { return inv.life.expired(); });
}

}  // namespace hs
