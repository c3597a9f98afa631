#pragma once
// Demo component of the physics playground: put it on an object with a trigger collider
// and it writes to the log whenever something enters or leaves the zone.
#include "engine/engine.h"

namespace hs {

class ExampleTriggerLogger : public Component {
  public:
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
};

}  // namespace hs
