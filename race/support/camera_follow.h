#pragma once
// A simple follow camera: it trails its target at a fixed offset in world axes, closing a
// fixed fraction of the remaining gap every frame, and keeps looking at the target. Scenes
// may use it instead of the orbit camera.
#include "engine/engine.h"

namespace hs {

class CameraFollow : public Component {
  public:
    Ref<GameObject> target;
    // Fraction of the remaining gap closed per frame, whatever the frame time: 1 snaps,
    // 0 never moves (the camera still turns towards the target).
    float smoothSpeed = 0.125f;
    Vector3 offset{0, 0, 0};  // camera position relative to the target, world axes

    void Update() override;
};

}  // namespace hs
