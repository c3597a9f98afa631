#include "shooter/cameras/cam_smooth_follow.h"

namespace hs {

Transform& CamSmoothFollow::myTransform() {
    if (!m_transform_cache) m_transform_cache = &gameObject();
    return m_transform_cache->transform();
}

Vector3 CamSmoothFollow::GetTargetPos() const {
    const Transform& t = target->transform();
    const Quaternion offset = Quat::Euler(angleX, angleY, 0);
    return t.position() + t.rotation() * (offset * Vector3(0, 0, -distance));
}

void CamSmoothFollow::LateUpdate() {
    // Without a target there is nothing to follow.
    if (!target) return;
    Transform& self = myTransform();
    const Vector3 goal = GetTargetPos();
    const float gap = Vec::Distance(self.position(), goal);
    // A drift range of 0 or less leaves no room to drift: the camera keeps to its point.
    const float factor = maxDriftRange > 0 ? gap / maxDriftRange * time().deltaTime : 1;
    self.SetPosition(Vec::Lerp(self.position(), goal, factor));
    self.LookAt(target->transform().position());
}

HS_COMPONENT(CamSmoothFollow) {
    t.field("target", &CamSmoothFollow::target);
    t.field("distance", &CamSmoothFollow::distance);
    t.field("maxDriftRange", &CamSmoothFollow::maxDriftRange);
    t.field("angleX", &CamSmoothFollow::angleX);
    t.field("angleY", &CamSmoothFollow::angleY);
}

}  // namespace hs
