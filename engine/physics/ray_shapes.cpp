#include "engine/physics/ray_shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hs::physics_detail {

namespace {

// A ray starting this close to a surface counts as starting on it, that is inside: an eye or a
// muzzle placed on a body's surface does not see that body.
constexpr btScalar kTouching = 1e-4f;

// Entry into the sphere of radius r about `center`; the ray starts outside it.
bool RaySphere(const btVector3& from, const btVector3& d, const btVector3& center, btScalar r,
               btScalar maxFraction, ShapeRayHit& hit) {
    const btVector3 o = from - center;
    const btScalar a = d.length2();
    const btScalar b = o.dot(d);
    const btScalar c = o.length2() - r * r;
    if (o.length2() <= (r + kTouching) * (r + kTouching) || b >= 0 || !(a > 0))
        return false;  // inside or on it, or moving away
    const btScalar disc = b * b - a * c;
    if (disc < 0) return false;
    const btScalar t = (-b - std::sqrt(disc)) / a;
    if (!(t >= 0 && t < maxFraction)) return false;
    hit.fraction = t;
    hit.normal = (o + d * t) / r;
    return true;
}

bool RayBox(const btVector3& from, const btVector3& d, const btVector3& half, btScalar maxFraction,
            ShapeRayHit& hit) {
    if (std::abs(from.x()) <= half.x() + kTouching && std::abs(from.y()) <= half.y() + kTouching &&
        std::abs(from.z()) <= half.z() + kTouching)
        return false;  // starts inside or on it
    btScalar enter = -std::numeric_limits<btScalar>::infinity();
    btScalar exit = std::numeric_limits<btScalar>::infinity();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0) {
            if (std::abs(from[i]) > half[i]) return false;  // parallel to the slab, outside it
            continue;
        }
        btScalar t0 = (-half[i] - from[i]) / d[i], t1 = (half[i] - from[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            axis = i;
        }
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    if (axis < 0 || !(enter >= 0 && enter < maxFraction)) return false;
    hit.fraction = enter;
    hit.normal.setZero();
    hit.normal[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

// A capsule is a cylinder of radius r about its axis between -halfHeight and +halfHeight, capped
// by two half spheres. The first entry into it is the nearest of the entry through the side
// (within the cylinder's length) and the entries into the two end spheres.
bool RayCapsule(const btVector3& from, const btVector3& d, int up, btScalar r, btScalar halfHeight,
                btScalar maxFraction, ShapeRayHit& hit) {
    btVector3 nearest(0, 0, 0);
    nearest[up] = std::clamp(from[up], -halfHeight, halfHeight);
    if ((from - nearest).length2() <= (r + kTouching) * (r + kTouching))
        return false;  // starts inside or on it

    bool found = false;
    btVector3 op = from, dp = d;  // across the axis
    op[up] = 0;
    dp[up] = 0;
    const btScalar a = dp.length2();
    if (a > 0) {
        const btScalar b = op.dot(dp), c = op.length2() - r * r;
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
            const btScalar t = (-b - std::sqrt(disc)) / a;
            const btScalar along = from[up] + d[up] * t;
            if (t >= 0 && t < maxFraction && std::abs(along) <= halfHeight) {
                hit.fraction = t;
                hit.normal = (op + dp * t) / r;
                found = true;
                maxFraction = t;
            }
        }
    }
    for (btScalar end : {-halfHeight, halfHeight}) {
        btVector3 center(0, 0, 0);
        center[up] = end;
        ShapeRayHit capHit;
        if (RaySphere(from, d, center, r, maxFraction, capHit)) {
            hit = capHit;
            found = true;
            maxFraction = capHit.fraction;
        }
    }
    return found;
}

}  // namespace

bool IsRayPrimitive(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE ||
           type == CAPSULE_SHAPE_PROXYTYPE;
}

bool RayAgainstPrimitive(const btCollisionShape& shape, const btVector3& from, const btVector3& to,
                         btScalar maxFraction, ShapeRayHit& hit) {
    const btVector3 d = to - from;
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            return RaySphere(from, d, btVector3(0, 0, 0),
                             static_cast<const btSphereShape&>(shape).getRadius(), maxFraction,
                             hit);
        case BOX_SHAPE_PROXYTYPE:
            return RayBox(from, d, static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(),
                          maxFraction, hit);
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            return RayCapsule(from, d, capsule.getUpAxis(), capsule.getRadius(),
                              capsule.getHalfHeight(), maxFraction, hit);
        }
        default:
            return false;
    }
}

}  // namespace hs::physics_detail
