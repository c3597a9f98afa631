#pragma once
// A simple follow camera: it keeps an offset of `distance` at pitch `angleX` and yaw `angleY`
// in the target's own frame, and closes the gap faster the farther it has fallen behind.
#include "engine/engine.h"

namespace hs {

class CamSmoothFollow : public Component {
  public:
    Ref<GameObject> target;
    float distance = 10;
    // Each frame the camera closes the fraction gap / maxDriftRange x frame time of its gap.
    float maxDriftRange = 5;
    float angleX = 30;
    float angleY = 0;

    void LateUpdate() override;

  private:
    // The point the camera wants to reach: the offset turns with the target.
    Vector3 GetTargetPos() const;
    Transform& myTransform();

    Ref<GameObject> m_transform_cache;
};

}  // namespace hs
