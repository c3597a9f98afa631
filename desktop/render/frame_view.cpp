/*
 * Turns a camera and a drawable size into the matrices and axes used to draw a frame. Of and
 * ToViewport share Projection, so at equal aspect a projected point matches the drawn one.
 */
#include "desktop/render/frame_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/camera.h"

namespace hs::desktop {

// Takes fieldOfView as the horizontal angle: at 60 degrees, aspect 2 gives about 32 vertical, and
// aspect 0.5 about 98 before the cap.
float FrameView::VerticalView(const Camera& camera, float aspect) {
    if (!(aspect > 0)) return camera.fieldOfView;
    const float halfWidth = std::tan(camera.fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float vertical = 2 * std::atan(halfWidth / aspect) * Mathf::Rad2Deg;
    // The cap is never below fieldOfView, so it can bite only when aspect is under 1; the
    // horizontal view then narrows.
    return std::min(vertical, std::max(kTallestVerticalView, camera.fieldOfView));
}

Matrix4 FrameView::Projection(const Camera& camera, float aspect) {
    if (camera.orthographic) return camera.ProjectionMatrix(aspect);
    return glm::perspective(VerticalView(camera, aspect) * Mathf::Deg2Rad, aspect,
                            camera.nearClipPlane, camera.farClipPlane);
}

Vector3 FrameView::ToViewport(const Camera& camera, const Vector3& worldPoint, float aspect) {
    const glm::vec4 eye = camera.ViewMatrix() * glm::vec4(worldPoint, 1.0f);
    const glm::vec4 clip = Projection(camera, aspect) * eye;
    float w = clip.w;
    if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;  // a point in the camera's plane
    // z is the depth ahead of the camera; it is negative behind, where perspective mirrors x and
    // y.
    return Vector3((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -eye.z);
}

FrameView FrameView::Of(const Camera& camera, int width, int height) {
    FrameView v;
    // At least 1 each way keeps the aspect finite and positive.
    v.width = static_cast<float>(width > 0 ? width : 1);
    v.height = static_cast<float>(height > 0 ? height : 1);
    v.view = camera.ViewMatrix();
    v.viewProj = Projection(camera, v.width / v.height) * v.view;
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
    // A point at the eye has no direction to normalise.
    return len > 1e-6f ? d / len : -forward;
}

}  // namespace hs::desktop
