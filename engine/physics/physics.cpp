/*
 * Gives game code free functions over a world's physics: each looks up the physics system through
 * PhysicsOf and passes its arguments on unchanged. Queries go to the main scene, so colliders in
 * an extra scene have to be sought through that scene's own PhysicsScene. Gravity, the layer
 * matrix and the automatic step are settings of the system as a whole. A world without a physics
 * system makes these calls throw std::logic_error.
 */
#include "engine/physics/physics.h"

namespace hs::Physics {

bool Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
             int layerMask) {
    return PhysicsOf(world).mainScene().Raycast(origin, direction, hit, maxDistance, layerMask);
}

bool RaycastAmong(World& world, const std::vector<Collider*>& candidates, Vector3 origin,
                  Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask) {
    return PhysicsOf(world).mainScene().RaycastAmong(candidates, origin, direction, hit,
                                                     maxDistance, layerMask);
}

// Empties `out` first, so earlier results are gone even when the ray hits nothing.
void RaycastAll(World& world, Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out,
                float maxDistance, int layerMask) {
    PhysicsOf(world).mainScene().RaycastAll(origin, direction, out, maxDistance, layerMask);
}

void OverlapSphere(World& world, Vector3 center, float radius, std::vector<Collider*>& out,
                   int layerMask) {
    PhysicsOf(world).mainScene().OverlapSphere(center, radius, out, layerMask);
}

void OverlapSphereBounds(World& world, Vector3 center, float radius, std::vector<Collider*>& out,
                         int layerMask) {
    PhysicsOf(world).mainScene().OverlapSphereBounds(center, radius, out, layerMask);
}

void IgnoreLayerCollision(World& world, int a, int b, bool ignore) {
    PhysicsOf(world).IgnoreLayerCollision(a, b, ignore);
}

// Also false for a layer outside 0 to 31, since such layers count as colliding.
bool GetIgnoreLayerCollision(World& world, int a, int b) {
    return PhysicsOf(world).GetIgnoreLayerCollision(a, b);
}

Vector3 gravity(World& world) {
    return PhysicsOf(world).gravity();
}

void SetGravity(World& world, const Vector3& g) {
    PhysicsOf(world).SetGravity(g);
}

bool autoSimulation(World& world) {
    return PhysicsOf(world).autoSimulation();
}

void SetAutoSimulation(World& world, bool on) {
    PhysicsOf(world).SetAutoSimulation(on);
}

}  // namespace hs::Physics
