#pragma once
// Demo component of the physics playground: sends the NavMeshAgent on its object to
// `goal` when it starts and says "reached goal" once it gets there.
#include "engine/engine.h"

namespace hs {

class ExampleAgentWalker : public Component {
  public:
    Ref<GameObject> goal;

    // Closer than this to the end of the path counts as arrived.
    static constexpr float kArrivalDistance = 0.5f;

    void Start() override;
    void Update() override;
    bool hasReachedGoal() const { return reached_; }

  private:
    bool walking_ = false;
    bool reached_ = false;
};

}  // namespace hs
