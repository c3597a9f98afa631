#pragma once
// A camera: where the view comes from and how it projects. The view looks along the object's
// forward (+z); the matrices follow OpenGL conventions (camera space looks down -z, clip
// space is -1..1) so the window build can hand them to the GPU as they are.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace hs {

class World;

class Camera : public Component {
  public:
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    // The layers the camera draws: bit n stands for layer n (every layer by default). A
    // first-person view leaves out layer 1, where whatever blocks the eyes is moved.
    int cullingMask = ~0;

    // The first enabled camera on an active object tagged "MainCamera", or nullptr.
    static Camera* main(World& world);

    bool Draws(int layer) const {
        return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1) != 0;
    }

    Matrix4 ViewMatrix() const;
    Matrix4 ProjectionMatrix(float aspect) const;  // aspect = width / height
    // x and y in 0..1 across the view (0, 0 bottom left), z the distance in front of the camera.
    Vector3 WorldToViewport(const Vector3& worldPoint, float aspect) const;

    void Awake() override;
};

}  // namespace hs
