#pragma once
// One physics world (one per scene): its bodies, its contacts and its queries. The main
// scene's world steps by itself at every fixed step; an extra scene's world steps only when
// game code calls Simulate.
#include <cmath>
#include <memory>
#include <vector>

#include "engine/physics/collision.h"
#include "engine/physics/layers.h"

namespace hs {

class Collider;
class PhysicsSystem;
namespace physics_detail {
struct SceneImpl;
}

class PhysicsScene {
  public:
    PhysicsScene(PhysicsSystem& system, int sceneId);
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    int sceneId() const;
    // One step of `step` seconds, then its contact callbacks.
    void Simulate(float step);

    // Queries see the colliders as they stood at the last fixed step or at the first query of
    // the frame, whichever came later. They hit triggers. A zero direction hits nothing.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit = nullptr,
                 float maxDistance = INFINITY, int layerMask = Physics::DefaultRaycastLayers);
    // Raycast against `candidates` only, with the same answer when they include every
    // collider of the mask the ray could meet (those an OverlapSphereBounds around the ray
    // found): a caller casting many rays near one spot skips the search of the whole scene.
    bool RaycastAmong(const std::vector<Collider*>& candidates, const Vector3& origin,
                      const Vector3& direction, RaycastHit* hit, float maxDistance, int layerMask);
    // Every collider on the ray, nearest first.
    void RaycastAll(const Vector3& origin, const Vector3& direction, std::vector<RaycastHit>& out,
                    float maxDistance = INFINITY, int layerMask = Physics::DefaultRaycastLayers);
    // Colliders touching or inside the sphere, in instance-id order.
    void OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                       int layerMask = Physics::AllLayers);
    // Colliders whose broadphase bounds meet the sphere's bounding box, in instance-id order:
    // every collider OverlapSphere finds and perhaps a few near it, without the exact shape
    // tests. For a caller that tests what it gets again (a ray that must be cast). Layers are
    // taken as they stood at the same moment as the positions.
    void OverlapSphereBounds(const Vector3& center, float radius, std::vector<Collider*>& out,
                             int layerMask = Physics::AllLayers);

    physics_detail::SceneImpl& impl() { return *impl_; }

  private:
    std::unique_ptr<physics_detail::SceneImpl> impl_;
};

}  // namespace hs
