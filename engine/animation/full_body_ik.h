#pragma once
// A full-body biped IK rig's weights. Nothing is solved headless; the window renderer may use
// the foot weights to stretch a character's legs towards the ground.
#include "engine/core/component.h"

namespace hs {

class FullBodyBipedIK : public Component {
  public:
    float IKPositionWeight = 1;         // overall position weight, 0..1
    float leftFootPositionWeight = 0;   // left foot effector, 0..1
    float rightFootPositionWeight = 0;  // right foot effector, 0..1
};

}  // namespace hs
