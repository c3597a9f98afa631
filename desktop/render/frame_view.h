#pragma once
// What one frame is seen through: the main camera's matrices and axes, and the viewport.
#include "engine/core/math.h"

namespace hs {
class Camera;
}

namespace hs::desktop {

struct FrameView {
    Matrix4 view{1.0f};
    Matrix4 viewProj{1.0f};
    Vector3 eye{0, 0, 0};
    Vector3 right{1, 0, 0};
    Vector3 up{0, 1, 0};
    Vector3 forward{0, 0, 1};
    bool orthographic = false;
    float width = 1, height = 1;

    static FrameView Of(const Camera& camera, int width, int height);

    // Unit direction from `p` towards the viewer (the view axis for orthographic cameras).
    Vector3 ToViewer(const Vector3& p) const;
    // Distance in front of the camera, for back-to-front sorting.
    float Depth(const Vector3& p) const { return glm::dot(p - eye, forward); }
};

}  // namespace hs::desktop
