/*
 * Orbits a camera around its target, driven by the mouse, and can fade an object that blocks the
 * view. Each late update first turns input into three numbers, the distance, the yaw y and the
 * pitch camXAngle, and then Place rebuilds the whole pose from them. Fading runs last because its
 * ray starts at the new camera position. prevHit and prevColor carry the faded object from one
 * frame to the next so that it can be restored.
 */
#include "shooter/cameras/arpg_camera_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/render/renderer.h"

namespace hs {

void ARPGCameraController::Start() {
    myTransform = &transform();
    if (target) myTransform->SetPosition(target->transform().position());
    // The yaw the camera has in the scene becomes the starting orbit angle; the pitch comes from
    // camXAngle instead.
    y = myTransform->eulerAngles().y;
    if (!instance) instance = this;
    if (!target) world().log().Warning("No taget added, please add target Game object ");
}

void ARPGCameraController::LateUpdate() {
    // myTransform is set in Start, so nothing happens before that or without a target.
    if (!target || !myTransform) return;
    const float dt = time().deltaTime;
    Zoom(dt);
    RotateByHand(dt);
    Place();
    if (fadeObjects) FadeBlockingObject();
}

// A fixed step per frame, whatever the size of the scroll.
void ARPGCameraController::Zoom(float dt) {
    const float scroll = world().input().GetAxis("Mouse ScrollWheel");
    if (scroll > 0) {
        // With a zoomSpeed of 10 and a frame of 0.02 s, one scrolling frame changes the distance
        // by 0.2. Only the limit in the direction of the scroll is checked.
        startingDistance -= dt * zoomSpeed;
        if (startingDistance < minDistance) startingDistance = minDistance;
    } else if (scroll < 0) {
        startingDistance += dt * zoomSpeed;
        if (startingDistance > maxDistance) startingDistance = maxDistance;
    }
}

// The stronger mouse axis wins; a tie turns nothing.
void ARPGCameraController::RotateByHand(float dt) {
    Input& in = world().input();
    if (!in.GetButton("Fire3")) return;
    const float h = in.GetAxis("Mouse X");
    const float v = in.GetAxis("Mouse Y");
    const float step = camRotationSpeed * dt;
    const Vector3 pivot = target->transform().position();
    // For h = 0.3 and v = -0.5 the two yaw tests fail because 0.3 is less than 0.5, and the last
    // branch lowers the pitch.
    if (h > 0 && h > std::fabs(v)) {
        myTransform->RotateAround(pivot, vec3::up, step);
        // Only the yaw is kept from this rotation; Place recomputes position and rotation from the
        // stored angles.
        y = myTransform->eulerAngles().y;
    } else if (h < 0 && h < -std::fabs(v)) {
        myTransform->RotateAround(pivot, vec3::up, -step);
        y = myTransform->eulerAngles().y;
    } else if (v > 0 && v > std::fabs(h)) {
        camXAngle += step;
        if (camXAngle > maxCameraAngle) camXAngle = maxCameraAngle;
    } else if (v < 0 && v < -std::fabs(h)) {
        camXAngle -= step;
        if (camXAngle < minCameraAngle) camXAngle = minCameraAngle;
    }
}

// Steps back from the target by startingDistance along the view direction, then rises by
// targetHeight in world axes. The height is added after the rotation, so pitching the camera does
// not tilt it.
void ARPGCameraController::Place() {
    const Quaternion r = Quat::Euler(camXAngle, y, 0);
    myTransform->SetRotation(r);
    myTransform->SetPosition(target->transform().position() -
                             (r * vec3::forward) * startingDistance + Vector3(0, targetHeight, 0));
}

void ARPGCameraController::FadeBlockingObject() {
    const Vector3 from = myTransform->position();
    const Vector3 towards = Vec::Normalized(target->transform().position() - from);
    RaycastHit hit;
    // When the camera sits exactly on the target there is no direction to cast along, and the
    // zero-length test skips the raycast.
    const bool hitSomething = Vec::SqrMagnitude(towards) > 0 &&
                              Physics::Raycast(world(), from, towards, &hit, 5000, LayersToIgnore);
    GameObject* blocker = hitSomething && hit.collider ? hit.gameObject() : nullptr;
    if (blocker && IsTransparentLayer(blocker->layer)) {
        // Fade overwrites prevHit, so the previous object must get its colour back first or it
        // would stay faded.
        Restore();
        Fade(*blocker);
        // The model of a character often sits on its first child: fade that as well. Only the
        // last faded object is remembered, so only the child gets its colour back later.
        if (Transform* child = blocker->transform().GetChild(0)) Fade(child->gameObject());
        return;
    }
    Restore();
    // Forgetting the object stops later frames from writing its colour again.
    prevHit = nullptr;
}

// The saved red, green and blue return with an alpha of 1, whatever alpha the object had before
// fading.
void ARPGCameraController::Restore() {
    if (!prevHit) return;
    if (auto* r = prevHit->GetComponent<Renderer>())
        r->material().color = Color(prevColor.r, prevColor.g, prevColor.b, 1);
}

// An object without a renderer is left alone, and prevHit and prevColor keep their earlier values.
bool ARPGCameraController::Fade(GameObject& go) {
    auto* r = go.GetComponent<Renderer>();
    if (!r) return false;
    prevHit = &go;
    prevColor = r->material().color;
    r->material().color = Color(prevColor.r, prevColor.g, prevColor.b, alpha);
    return true;
}

bool ARPGCameraController::IsTransparentLayer(int layer) const {
    return std::find(layersToTransparent.begin(), layersToTransparent.end(), layer) !=
           layersToTransparent.end();
}

HS_COMPONENT(ARPGCameraController) {
    t.field("target", &ARPGCameraController::target);
    t.field("startingDistance", &ARPGCameraController::startingDistance);
    t.field("maxDistance", &ARPGCameraController::maxDistance);
    t.field("minDistance", &ARPGCameraController::minDistance);
    t.field("zoomSpeed", &ARPGCameraController::zoomSpeed);
    t.field("targetHeight", &ARPGCameraController::targetHeight);
    t.field("camRotationSpeed", &ARPGCameraController::camRotationSpeed);
    t.field("camXAngle", &ARPGCameraController::camXAngle);
    t.field("fadeObjects", &ARPGCameraController::fadeObjects);
    t.field("layersToTransparent", &ARPGCameraController::layersToTransparent);
    t.field("alpha", &ARPGCameraController::alpha);
    t.field("LayersToIgnore", &ARPGCameraController::LayersToIgnore);
}

}  // namespace hs
