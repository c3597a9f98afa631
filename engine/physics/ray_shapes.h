#pragma once
// Closed-form ray tests against Bullet's sphere, capsule and box shapes.
// Bullet casts rays at every convex shape with its general convex cast, an iterative search;
// these three shapes have exact answers at a fraction of the cost, and the games' sight and
// clear-shot rays mostly meet soldiers, shots, pickups and walls made of them. Internal to the
// physics system.
#include <btBulletCollisionCommon.h>

namespace hs::physics_detail {

struct ShapeRayHit {
    btScalar fraction = 1;      // along from -> to
    btVector3 normal{0, 0, 0};  // unit length, in the frame the ray was given in
};

// Whether RayAgainstPrimitive answers for this shape (a sphere, capsule or box).
bool IsRayPrimitive(const btCollisionShape& shape);

// The first surface of the primitive `shape`, in its own frame, that the ray from `from` to `to`
// enters before `maxFraction`. A ray starting inside the shape, or on its surface, does not hit
// it.
bool RayAgainstPrimitive(const btCollisionShape& shape, const btVector3& from, const btVector3& to,
                         btScalar maxFraction, ShapeRayHit& hit);

}  // namespace hs::physics_detail
