/*
 * Ties coroutines to the scheduler: a co_await writes what is awaited into the routine's
 * RoutineState, and Scheduler::ResumeRoutines later reads it to decide when to resume. The
 * promise's state pointer must be set before the first resume, because the awaiters work through
 * it.
 */
#include "engine/core/routine.h"

#include <exception>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/world_internal.h"

namespace hs {

// Runs while the escaped exception is being handled, so a bare throw recovers its type. Once this
// returns, the coroutine stops at its final suspend point and Scheduler::Resume ends it like a
// finished one.
void Routine::promise_type::unhandled_exception() {
    if (state && state->world) {
        try {
            throw;
        } catch (const std::exception& e) {
            state->world->log().Error(std::string("routine failed: ") + e.what());
        } catch (...) {
            state->world->log().Error("routine failed");
        }
    }
}

void* Routine::promise_type::operator new(std::size_t size) {
    return block_pool::Allocate(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    block_pool::Free(p, size);
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Release empties h_, so a frame handed to the scheduler is not destroyed here.
    if (h_) h_.destroy();
}

void WaitAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    const Time& t = s->world->time;
    s->wait = kind;
    switch (kind) {
        case WaitKind::GameTime:
            s->until = t.timeD + seconds;
            // Wait(0) in frame 10 stores stamp 10 and a time already reached, but resuming needs a
            // higher frame count, so it still waits for frame 11.
            s->stamp = t.frameCount;
            break;
        case WaitKind::RealTime:
            s->until = t.realD + seconds;
            s->stamp = t.frameCount;
            break;
        case WaitKind::NextFrame:
            s->stamp = t.frameCount;
            break;
        case WaitKind::EndOfFrame:
            s->stamp = s->world->endOfFrameCount();
            break;
        case WaitKind::FixedStep:
            s->stamp = t.fixedStepCount;
            break;
        default:
            break;
    }
}

Routine::Awaiter Routine::operator co_await() && {
    return Awaiter{std::move(*this)};
}

bool Routine::Awaiter::await_suspend(Routine::Handle parent) {
    RoutineState* ps = parent.promise().state;
    auto child = WorldAccess::scheduler(*ps->world).StartChildRoutine(*ps, std::move(routine));
    if (!child || child->done) return false;  // finished at once: carry on
    ps->wait = WaitKind::Routine;
    ps->waitFor = std::move(child);
    return true;
}

RoutineHandle::Awaiter RoutineHandle::operator co_await() const {
    return Awaiter{s_};
}

void RoutineHandle::Awaiter::await_suspend(Routine::Handle parent) const {
    RoutineState* ps = parent.promise().state;
    // await_ready has ruled out an empty or ended target. Stopping the target also marks it done,
    // which releases this waiter.
    ps->wait = WaitKind::Routine;
    ps->waitFor = target;
}

}  // namespace hs
