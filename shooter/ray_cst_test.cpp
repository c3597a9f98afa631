#include "shooter/ray_cst_test.h"

namespace hs {

HS_COMPONENT(RayCst_Test) {}

void RayCst_Test::Update() {
    constexpr float kReach = 100;
    RaycastHit h;
    const Transform& t = transform();
    if (!Physics::Raycast(world(), t.position(), -t.up(), &h, kReach,
                          Physics::DefaultRaycastLayers)) {
        hit = Hit{};
        return;
    }
    hit = Hit{h.point, h.normal, h.distance, h.collider, h.rigidbody};
    // (The editor also draws the probe as a red ray here; there is no editor in this build.)
    if (GameObject* go = h.gameObject(); go && go->CompareTag("Yellow"))
        world().log().Info("Yellow");
}

}  // namespace hs
