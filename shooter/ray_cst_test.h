#pragma once
// A probe: every frame a ray goes 100 units straight down from the object, and a heel
// pickup ("Yellow") found beneath it is written to the debug log.
#include "engine/engine.h"
#include "engine/physics/physics.h"

namespace hs {

class RayCst_Test : public Component {
  public:
    // The latest probe's result, kept across frames, so it holds handles rather than the
    // query's raw pointers: a collider destroyed since reads as none.
    struct Hit {
        Vector3 point{0, 0, 0};
        Vector3 normal{0, 0, 0};
        float distance = 0;
        Ref<Collider> collider;
        Ref<Rigidbody> rigidbody;
    };
    Hit hit;  // cleared when the ray finds nothing

    void Update() override;
};

}  // namespace hs
