#include "engine/physics/trigger_overlap.h"

#include <algorithm>
#include <cstdint>

#include "engine/physics/collider.h"
#include "engine/physics/scene_impl.h"

namespace hs::physics_detail {

namespace {

// What a directly tested pair keeps of its last test, in the pair's spare pointer: whether the
// shapes overlapped, whether the contact reporter counts the pair as touching and, for two
// objects the solver never moves, the stamp they had then.
constexpr uint64_t kReported = uint64_t{1} << 60;
constexpr uint64_t kTestedHere = uint64_t{1} << 61;
constexpr uint64_t kOverlapped = uint64_t{1} << 62;

// The one collider an object stands for, when its shape is that collider's own.
ColliderProxy* SoleCollider(const btCollisionObject& o) {
    auto* base = static_cast<ProxyBase*>(o.getUserPointer());
    if (!base) return nullptr;
    if (base->kind == ProxyKind::Collider) return static_cast<ColliderProxy*>(base);
    auto* body = static_cast<BodyProxy*>(base);
    return body->children.size() == 1 ? body->children[0] : nullptr;
}

// A sphere or capsule as a segment and a radius (a sphere's segment is a point).
struct Rounded {
    btVector3 from, to;
    btScalar radius = 0;
};

bool AsRounded(const btCollisionObject& o, Rounded& out) {
    const btCollisionShape* shape = o.getCollisionShape();
    const btTransform& pose = o.getWorldTransform();
    switch (shape->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out.from = out.to = pose.getOrigin();
            out.radius = static_cast<const btSphereShape*>(shape)->getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto* capsule = static_cast<const btCapsuleShape*>(shape);
            const btVector3 axis =
                pose.getBasis().getColumn(capsule->getUpAxis()) * capsule->getHalfHeight();
            out.from = pose.getOrigin() - axis;
            out.to = pose.getOrigin() + axis;
            out.radius = capsule->getRadius();
            return true;
        }
        default:
            return false;
    }
}

// The closest points of two segments (from Ericson, Real-Time Collision Detection, 5.1.9).
void ClosestOfSegments(const Rounded& a, const Rounded& b, btVector3& pa, btVector3& pb) {
    const btVector3 d1 = a.to - a.from, d2 = b.to - b.from, r = a.from - b.from;
    const btScalar l1 = d1.length2(), l2 = d2.length2(), f = d2.dot(r);
    btScalar s = 0, t = 0;
    if (l1 <= SIMD_EPSILON && l2 <= SIMD_EPSILON) {
        // Both points.
    } else if (l1 <= SIMD_EPSILON) {
        t = std::clamp(f / l2, btScalar(0), btScalar(1));
    } else {
        const btScalar c = d1.dot(r);
        if (l2 <= SIMD_EPSILON) {
            s = std::clamp(-c / l1, btScalar(0), btScalar(1));
        } else {
            const btScalar k = d1.dot(d2), denominator = l1 * l2 - k * k;
            // Parallel segments: any s will do, the clamps below find the matching t.
            s = denominator > 0
                    ? std::clamp((k * f - c * l2) / denominator, btScalar(0), btScalar(1))
                    : 0;
            t = (k * s + f) / l2;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / l1, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((k - c) / l1, btScalar(0), btScalar(1));
            }
        }
    }
    pa = a.from + d1 * s;
    pb = b.from + d2 * t;
}

// Distance between the two surfaces (negative when they overlap). A sphere against a sphere is
// worked out as Bullet's own sphere test does, so both agree to the last bit.
btScalar SurfaceDistance(const Rounded& a, const Rounded& b) {
    btVector3 pa = a.from, pb = b.from;
    if (!(a.from == a.to && b.from == b.to)) ClosestOfSegments(a, b, pa, pb);
    return (pa - pb).length() - (a.radius + b.radius);
}

// A box as its pose and half extents.
struct Boxed {
    btTransform pose;
    btVector3 half;
};

bool AsBox(const btCollisionObject& o, Boxed& out) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    out.pose = o.getWorldTransform();
    out.half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
    return true;
}

// Distance from a sphere's surface to a box's, by the point of the box closest to the centre
// (a centre inside the box is as far in as the sphere is wide: only the sign matters here).
btScalar SurfaceDistance(const Rounded& sphere, const Boxed& box) {
    const btVector3 local = box.pose.invXform(sphere.from);
    const btVector3 closest(std::clamp(local.x(), -box.half.x(), box.half.x()),
                            std::clamp(local.y(), -box.half.y(), box.half.y()),
                            std::clamp(local.z(), -box.half.z(), box.half.z()));
    return (local - closest).length() - sphere.radius;
}

// The two sides of a pair as tested here: two rounded shapes, or a sphere and a box (a
// soldier's reach around the ground and the walls it stands by).
struct PairShapes {
    Rounded a, b;
    Boxed box;
    bool boxed = false;  // `a` is the sphere, `box` the other side
};

bool Describe(const btCollisionObject& a, const btCollisionObject& b, PairShapes& out) {
    const bool roundA = AsRounded(a, out.a), roundB = AsRounded(b, out.b);
    if (roundA && roundB) return true;
    if (roundB && !roundA) {
        out.a = out.b;
        return out.a.from == out.a.to && (out.boxed = AsBox(a, out.box));
    }
    return roundA && out.a.from == out.a.to && (out.boxed = AsBox(b, out.box));
}

btScalar SurfaceDistance(const PairShapes& s) {
    return s.boxed ? SurfaceDistance(s.a, s.box) : SurfaceDistance(s.a, s.b);
}

// A pair left to Bullet. One tested here until now (its objects no longer stand for single
// colliders, or its shapes changed kind) forgets it: a touch the reporter counts goes on from
// Bullet's manifolds, if they find one.
bool LeaveToBullet(btBroadphasePair& pair) {
    if (Kept(pair) & kTestedHere) {
        ReleaseTriggerPair(pair, false);
        Keep(pair, 0);
    }
    return false;
}

}  // namespace

bool TestTriggerPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                     uint64_t stillStamp) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Two objects the solver never moves that have not changed since this pair was last tested
    // here stand as they stood: a standing crowd's triggers are not tested again at every step.
    const bool still = stillStamp != 0;
    const uint64_t stamp = still ? stillStamp | kTestedHere : 0;
    uint64_t kept = Kept(pair);
    const bool unchanged =
        still && !pair.m_algorithm && (kept & ~(kOverlapped | kReported)) == stamp;
    if (unchanged && !(kept & kOverlapped)) return true;
    ColliderProxy* pa = SoleCollider(*a);
    ColliderProxy* pb = SoleCollider(*b);
    if (!pa || !pb) return LeaveToBullet(pair);
    if (!unchanged) {
        PairShapes shapes;
        if (!(pa->trigger || pb->trigger) || !Describe(*a, *b, shapes)) return LeaveToBullet(pair);
        if (pair.m_algorithm) {
            // Tested by Bullet before: its algorithm and manifold go.
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
            kept = kTestedHere;
        }
        // Two resting objects are not tested again; what they last found stands.
        if (dispatcher.needsCollision(a, b)) {
            const bool overlapping = SurfaceDistance(shapes) <= 0;
            kept = (still ? stamp : kTestedHere) | (overlapping ? kOverlapped : 0) |
                   (kept & kReported);
        }
    }
    const bool reported = pa->scene->contacts.TriggerPairTested(*pa, *pb, (kept & kOverlapped) != 0,
                                                                (kept & kReported) != 0);
    Keep(pair, reported ? kept | kReported : kept & ~kReported);
    return true;
}

void ReleaseTriggerPair(btBroadphasePair& pair, bool forgotten) {
    if (!(Kept(pair) & kReported)) return;
    Keep(pair, Kept(pair) & ~kReported);
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    ColliderProxy* pa = a ? SoleCollider(*a) : nullptr;
    ColliderProxy* pb = b ? SoleCollider(*b) : nullptr;
    if (!pa || !pb) return;
    if (forgotten && (Doomed(*pa->collider) || Doomed(*pb->collider))) return;
    pa->scene->contacts.PairLost(*pa, *pb);
}

}  // namespace hs::physics_detail
