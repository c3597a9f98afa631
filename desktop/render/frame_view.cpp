/*
 * Copies the camera's matrices, axes and eye into a plain snapshot, so the direction and depth
 * queries made later read only these values.
 */
#include "desktop/render/frame_view.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace hs::desktop {

FrameView FrameView::Of(const Camera& camera, int width, int height) {
    FrameView v;
    v.width = static_cast<float>(width > 0 ? width : 1);
    v.height = static_cast<float>(height > 0 ? height : 1);
    v.view = camera.ViewMatrix();
    v.viewProj = camera.ProjectionMatrix(v.width / v.height) * v.view;
    const Transform& t = camera.transform();
    v.eye = t.position();
    v.right = t.right();
    v.up = t.up();
    v.forward = t.forward();
    v.orthographic = camera.orthographic;
    return v;
}

Vector3 FrameView::ToViewer(const Vector3& p) const {
    if (orthographic) return -forward;
    const Vector3 d = eye - p;
    const float len = glm::length(d);
    // Within 1e-6 of the eye the direction is undefined, so the view axis replaces a near-zero
    // division.
    return len > 1e-6f ? d / len : -forward;
}

}  // namespace hs::desktop
