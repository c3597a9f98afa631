/*
 * Each late update casts a ray along the camera's view and swaps the layer of what it meets, or of
 * a child that has the renderer. LastHiddenObject and OrigLayer carry that swap to the next frame,
 * where ShowHiddenObject undoes it before a new one is made.
 */
#include "shooter/cameras/fps_cam_manager.h"

#include "engine/physics/physics.h"
#include "engine/render/renderer.h"

namespace hs {

void FPSCamManager::LateUpdate() {
    const Transform& self = transform();
    RaycastHit hit;
    const bool blocked = Physics::Raycast(world(), self.position(), self.forward(), &hit,
                                          kViewRange, Physics::DefaultRaycastLayers) &&
                         hit.collider && !hit.gameObject()->CompareTag("Player");
    if (!blocked) {
        ShowHiddenObject();
        return;
    }
    // An object that keeps blocking is shown and hidden again each frame.
    ShowHiddenObject();
    GameObject* blocker = hit.gameObject();
    GameObject* toHide = nullptr;
    if (blocker->GetComponent<Renderer>()) {
        toHide = blocker;
    } else if (auto* r = blocker->GetComponentInChildren<Renderer>()) {
        toHide = &r->gameObject();
    }
    if (!toHide) return;
    LastHiddenObject = toHide;
    // Read before the overwrite below. ShowHiddenObject has already run, so this is the object's
    // own layer and not the one set here last frame.
    OrigLayer = toHide->layer;
    toHide->layer = kHiddenLayer;
}

void FPSCamManager::ShowHiddenObject() {
    if (!LastHiddenObject) return;
    LastHiddenObject->layer = OrigLayer;
    LastHiddenObject = nullptr;
    OrigLayer = 0;
}

HS_COMPONENT(FPSCamManager) {
    t.field("LastHiddenObject", &FPSCamManager::LastHiddenObject);
    t.field("OrigLayer", &FPSCamManager::OrigLayer);
}

}  // namespace hs
