#pragma once
// Moves its object in a straight line, at constant speed, to a destination within a given
// time. It stays put until told where to go; a new destination starts a new move from
// wherever the object is. While it holds a destination it keeps the object there.
#include "engine/engine.h"

namespace hs {

class LerpSmooth : public Component {
  public:
    void Start() override;
    void Update() override;

    // Arrives at `destination` exactly `time` seconds of game time from now; a time of 0 (or
    // less) arrives in the next frame.
    void SetDestination(Vector3 destination, float time);

  private:
    float t = 0;  // progress of the current move; 1 or more means arrived
    Vector3 startPosition{0, 0, 0};
    Vector3 target{0, 0, 0};
    float timeToReachTarget = 0;
    bool told_ = false;  // a destination was set, perhaps before this component started
};

}  // namespace hs
