/*
 * Start asks the NavMeshAgent once for a path to the goal; Update then polls the agent each frame
 * and logs the arrival a single time.
 */
#include "examples/example_agent_walker.h"

#include "engine/navigation/nav_mesh_agent.h"

namespace hs {

HS_COMPONENT(ExampleAgentWalker) {
    t.field("goal", &ExampleAgentWalker::goal);
}

void ExampleAgentWalker::Start() {
    NavMeshAgent* agent = GetComponent<NavMeshAgent>();
    if (!agent) {
        world().log().Warning(gameObject().name + ": ExampleAgentWalker needs a NavMeshAgent");
        return;
    }
    if (!goal) {
        world().log().Warning(gameObject().name + ": ExampleAgentWalker has no goal");
        return;
    }
    walking_ = agent->SetDestination(goal->transform().position());
    if (!walking_) world().log().Warning(gameObject().name + ": no path to " + goal->name);
}

void ExampleAgentWalker::Update() {
    // walking_ stays false when Start found no agent, no goal or no path, so such a walker idles
    // here; reached_ keeps the message from repeating every frame.
    if (!walking_ || reached_) return;
    const NavMeshAgent* agent = GetComponent<NavMeshAgent>();
    // Only an agent with a path can have arrived; one without has nowhere to go.
    if (agent && agent->hasPath() && agent->remainingDistance() < kArrivalDistance) {
        reached_ = true;
        world().log().Info("reached goal");
    }
}

}  // namespace hs
