/*
 * Computes the view and projection matrices from the object's transform and the camera's fields on
 * every call, with nothing cached, so changed fields take effect at once. WorldToViewport chains
 * both matrices. Awake registers the camera with the world's RenderDataSystem, which Camera::main
 * later asks for the main one.
 */
#include "engine/render/camera.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/render/render_data_system.h"

namespace hs {

Camera* Camera::main(World& world) {
    auto* system = world.system<RenderDataSystem>();
    return system ? system->MainCamera() : nullptr;
}

Matrix4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Only position and rotation go in, so the object's scale does not stretch the view.
    const Matrix4 cameraToWorld =
        glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
    // Flip z: the object looks along +z, OpenGL camera space along -z.
    return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

Matrix4 Camera::ProjectionMatrix(float aspect) const {
    if (orthographic) {
        // With orthographicSize 5 and aspect 2, w is 10 and the view spans 20 by 10 units.
        const float h = orthographicSize, w = orthographicSize * aspect;
        return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspective(fieldOfView * Mathf::Deg2Rad, aspect, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewport(const Vector3& worldPoint, float aspect) const {
    const glm::vec4 eye = ViewMatrix() * glm::vec4(worldPoint, 1.0f);
    const glm::vec4 clip = ProjectionMatrix(aspect) * eye;
    float w = clip.w;
    if (std::fabs(w) < 1e-6f) w = w < 0 ? -1e-6f : 1e-6f;  // a point in the camera's plane
    // Dividing by w gives -1..1 inside the view, moved here to 0..1. In front eye.z is negative:
    // -5 becomes distance 5.
    return Vector3((clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, -eye.z);
}

void Camera::Awake() {
    if (auto* system = world().system<RenderDataSystem>()) system->Register(*this);
}

HS_COMPONENT(Camera) {
    t.field("fieldOfView", &Camera::fieldOfView);
    t.field("nearClipPlane", &Camera::nearClipPlane);
    t.field("farClipPlane", &Camera::farClipPlane);
    t.field("backgroundColor", &Camera::backgroundColor);
    t.field("orthographic", &Camera::orthographic);
    t.field("orthographicSize", &Camera::orthographicSize);
    t.field("cullingMask", &Camera::cullingMask);
}

}  // namespace hs
