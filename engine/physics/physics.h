#pragma once
// What game code uses of physics: colliders, rigid bodies, the character controller, and the
// queries and settings of the main physics scene.
#include <cmath>
#include <vector>

#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"

namespace hs::Physics {

bool Raycast(World& world, Vector3 origin, Vector3 direction, RaycastHit* hit = nullptr,
             float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers);
bool RaycastAmong(World& world, const std::vector<Collider*>& candidates, Vector3 origin,
                  Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask);
void RaycastAll(World& world, Vector3 origin, Vector3 direction, std::vector<RaycastHit>& out,
                float maxDistance = INFINITY, int layerMask = DefaultRaycastLayers);
void OverlapSphere(World& world, Vector3 center, float radius, std::vector<Collider*>& out,
                   int layerMask = AllLayers);
// Every collider OverlapSphere would find and perhaps a few near it (those whose broadphase
// bounds meet the sphere's box), cheaper: for callers that test each one again.
void OverlapSphereBounds(World& world, Vector3 center, float radius, std::vector<Collider*>& out,
                         int layerMask = AllLayers);
// Colliders on layers a and b stop touching and stop reporting contacts with each other.
void IgnoreLayerCollision(World& world, int a, int b, bool ignore = true);
bool GetIgnoreLayerCollision(World& world, int a, int b);
Vector3 gravity(World& world);
void SetGravity(World& world, const Vector3& g);
// When off, no physics scene steps by itself: call PhysicsScene::Simulate.
bool autoSimulation(World& world);
void SetAutoSimulation(World& world, bool on);

}  // namespace hs::Physics
