#pragma once
// Timed routines: C++20 coroutines that wait in game time, real time, for the
// next frame, the end of the frame, a fixed step or another routine.
//
//   Routine Blink() { while (true) { Flash(); co_await Wait(0.5f); } }
//   BlinkingEngine = StartRoutine(Blink());
//
// A routine belongs to the component that started it: destroying or deactivating
// the object ends it. Its handle reads as none once it has ended.
#include <coroutine>
#include <cstddef>
#include <memory>

#include "engine/core/object.h"

namespace hs {

class Component;
class World;
struct RoutineState;

class Routine {
  public:
    struct promise_type {
        RoutineState* state = nullptr;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from the engine's block pool: a battle starts routines at every hit.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    Handle Release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // `co_await Sub()` runs Sub as a routine of the same owner and waits for it.
    struct Awaiter;
    Awaiter operator co_await() &&;

  private:
    Handle h_;
};

enum class WaitKind { None, GameTime, RealTime, NextFrame, EndOfFrame, FixedStep, Routine };

struct RoutineState {
    Routine::Handle handle;
    World* world = nullptr;
    Component* owner = nullptr;
    std::weak_ptr<LifeToken> ownerLife;
    WaitKind wait = WaitKind::None;
    double until = 0;     // game or real time the wait ends
    long long stamp = 0;  // frame, end-of-frame or fixed-step count when the wait began
    std::shared_ptr<RoutineState> waitFor;
    bool done = false;
    bool running = false;
    bool stopRequested = false;
};

// The handle the games keep in their `...Engine` fields; none while not running.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    RoutineHandle(std::nullptr_t) {}
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : s_(std::move(s)) {}
    explicit operator bool() const { return s_ && !s_->done; }
    bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }
    void Reset() { s_.reset(); }
    const std::shared_ptr<RoutineState>& state() const { return s_; }

    struct Awaiter;
    Awaiter operator co_await() const;

  private:
    std::shared_ptr<RoutineState> s_;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time (held while the time scale is 0).
inline WaitAwaiter Wait(float seconds) {
    return {WaitKind::GameTime, seconds};
}
// Waits `seconds` of unscaled time.
inline WaitAwaiter WaitRealtime(float seconds) {
    return {WaitKind::RealTime, seconds};
}
inline WaitAwaiter NextFrame() {
    return {WaitKind::NextFrame};
}
inline WaitAwaiter EndOfFrame() {
    return {WaitKind::EndOfFrame};
}
inline WaitAwaiter FixedStep() {
    return {WaitKind::FixedStep};
}

struct Routine::Awaiter {
    Routine routine;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Routine::Handle parent);
    void await_resume() const noexcept {}
};

struct RoutineHandle::Awaiter {
    std::shared_ptr<RoutineState> target;
    bool await_ready() const noexcept { return !target || target->done; }
    void await_suspend(Routine::Handle parent) const;
    void await_resume() const noexcept {}
};

}  // namespace hs
