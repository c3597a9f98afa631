#pragma once
// The world's routines and delayed calls. Components start routines and schedule
// operations through their own helpers (StartRoutine, Invoke, ...); the frame resumes
// the routines whose wait is over at its phase and runs the calls that fell due.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace hs {

class Component;
class GameObject;
class World;
struct OperationInfo;

class Scheduler {
  public:
    explicit Scheduler(World& world) : world_(world) {
        routines_.reserve(256);
        invokes_.reserve(64);
    }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Routines run their first step at once, inside StartRoutine.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    // A routine awaited by another runs for the same owner.
    std::shared_ptr<RoutineState> StartChildRoutine(RoutineState& parent, Routine routine);
    void StopRoutine(const std::shared_ptr<RoutineState>& s);
    void StopRoutinesOf(const Component& owner);
    void StopRoutinesOf(const GameObject& go);
    // Resumes every routine whose wait ends at this phase of the frame.
    void ResumeRoutines(WaitKind phase);
    size_t routineCount() const { return routines_.size(); }

    void Invoke(Component& c, std::string_view name, float seconds);
    void CancelInvoke(const Component& c, std::string_view name);  // empty name: all
    bool IsInvoking(const Component& c, std::string_view name) const;
    // Runs the calls that are due, earliest first.
    void RunInvokes();

    // Finished routines wait in the list until the end of the frame closes it up.
    bool needsCompact() const { return needsCompact_; }
    void Compact();
    // The world is going away: routines end without resuming.
    void DropRoutines() { routines_.clear(); }

  private:
    struct Invocation {
        Component* target;
        std::weak_ptr<LifeToken> life;
        const OperationInfo* op;
        double due;
        long long order;
    };

    void Resume(RoutineState& s);

    World& world_;
    std::vector<std::shared_ptr<RoutineState>> routines_;
    std::vector<Invocation> invokes_;
    long long invokeOrder_ = 0;
    bool needsCompact_ = false;
};

}  // namespace hs
