#pragma once
// Demo component of the example scene: walks its object `distance` units along its
// local x axis at `speed` units per second, rests a moment, walks back, and so on.
#include "engine/engine.h"

namespace hs {

class ExampleMover : public Component {
  public:
    float speed = 1.0f;
    float distance = 2.0f;

    // How long the object rests at each end of its walk, in seconds.
    static constexpr float kRest = 0.5f;

    void Start() override;
    bool isPatrolling() const { return static_cast<bool>(patrol_); }

  private:
    Routine Patrol();
    RoutineHandle patrol_;
};

}  // namespace hs
