#pragma once
// What one frame is seen through: the main camera's matrices and axes, and the viewport.
#include "engine/core/math.h"

namespace hs {
class Camera;
}

namespace hs::desktop {

struct FrameView {
    // A tall window would stretch a view held to the camera's width past this (degrees).
    static constexpr float kTallestVerticalView = 80;

    Matrix4 view{1.0f};
    Matrix4 viewProj{1.0f};
    Vector3 eye{0, 0, 0};
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
    Vector3 forward{0, 0, 1};
    bool orthographic = false;
    float width = 1, height = 1;

    static FrameView Of(const Camera& camera, int width, int height);

    // The vertical view, in degrees, of a perspective camera in a window of this aspect (width
    // / height). The camera's field of view is the width of the picture: a wide window shows
    // the same breadth of the course as a square one rather than a stretched wide angle, and
    // a tall one keeps that breadth until its height reaches kTallestVerticalView.
    static float VerticalView(const Camera& camera, float aspect);
    static Matrix4 Projection(const Camera& camera, float aspect);
    // As Camera::WorldToViewport, through this window's projection: x and y in 0..1 across the
    // view (0, 0 bottom left), z the distance in front of the camera.
    static Vector3 ToViewport(const Camera& camera, const Vector3& worldPoint, float aspect);

    // Unit direction from `p` towards the viewer (the view axis for orthographic cameras).
    Vector3 ToViewer(const Vector3& p) const;
    // Distance in front of the camera, for back-to-front sorting.
    float Depth(const Vector3& p) const { return glm::dot(p - eye, forward); }
};

}  // namespace hs::desktop
