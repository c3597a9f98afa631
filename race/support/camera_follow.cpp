/*
 * Moves the camera first and turns it afterwards, so the view direction is taken from the position
 * it has just reached.
 */
#include "race/support/camera_follow.h"

namespace hs {

void CameraFollow::Update() {
    if (!target) return;
    const Vector3 desired = target->transform().position() + offset;
    // With smoothSpeed 0.125, a gap of 8 units shrinks to 7 in this frame.
    transform().SetPosition(Vec::Lerp(transform().position(), desired, smoothSpeed));
    transform().LookAt(target->transform());
}

HS_COMPONENT(CameraFollow) {
    t.field("target", &CameraFollow::target);
    t.field("smoothSpeed", &CameraFollow::smoothSpeed);
    t.field("offset", &CameraFollow::offset);
}

}  // namespace hs
