#include "engine/physics/trigger_overlap.h"

#include <algorithm>
#include <cstdint>

#include "engine/physics/scene_impl.h"

namespace hs::physics_detail {

namespace {

// What a directly tested pair keeps of its last test, in the pair's spare pointer: whether the
// shapes overlapped and, for two objects the solver never moves, the stamp they had then.
constexpr uint64_t kTestedHere = uint64_t{1} << 61;
constexpr uint64_t kOverlapped = uint64_t{1} << 62;

uint64_t Kept(const btBroadphasePair& pair) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pair.m_internalInfo1));
}
void Keep(btBroadphasePair& pair, uint64_t value) {
    pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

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

btVector3 ClosestOnSegment(const btVector3& p, const btVector3& a, const btVector3& b) {
    const btVector3 ab = b - a;
    const btScalar length2 = ab.length2();
    if (length2 <= SIMD_EPSILON) return a;
    return a + ab * std::clamp((p - a).dot(ab) / length2, btScalar(0), btScalar(1));
}

// Distance between the two surfaces (negative when they overlap). A sphere against a sphere is
// worked out as Bullet's own sphere test does, so both agree to the last bit.
btScalar SurfaceDistance(const Rounded& a, const Rounded& b) {
    const bool aPoint = a.from == a.to, bPoint = b.from == b.to;
    btVector3 pa = a.from, pb = b.from;
    if (aPoint && !bPoint) {
        pb = ClosestOnSegment(a.from, b.from, b.to);
    } else if (!aPoint && bPoint) {
        pa = ClosestOnSegment(b.from, a.from, a.to);
    } else if (!aPoint && !bPoint) {
        // Two segments: the closest points by alternating projection settle within a few rounds
        // for the upright capsules of a crowd; exactness matters only near the boundary.
        pb = ClosestOnSegment(a.from, b.from, b.to);
        for (int i = 0; i < 4; ++i) {
            pa = ClosestOnSegment(pb, a.from, a.to);
            pb = ClosestOnSegment(pa, b.from, b.to);
        }
    }
    return (pa - pb).length() - (a.radius + b.radius);
}

}  // namespace

bool TestTriggerPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Two objects the solver never moves that have not changed since this pair was last tested
    // here stand as they stood: a standing crowd's triggers are not tested again at every step.
    const bool still = a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject();
    const uint64_t stamp = still ? PairStamp(*a, *b) | kTestedHere : 0;
    const bool unchanged = still && !pair.m_algorithm && (Kept(pair) & ~kOverlapped) == stamp;
    if (unchanged && !(Kept(pair) & kOverlapped)) return true;
    ColliderProxy* pa = SoleCollider(*a);
    ColliderProxy* pb = SoleCollider(*b);
    if (!pa || !pb) return false;
    if (!unchanged) {
        if (!(pa->trigger || pb->trigger)) return false;
        Rounded ra, rb;
        if (!AsRounded(*a, ra) || !AsRounded(*b, rb)) return false;
        if (pair.m_algorithm) {
            // Tested by Bullet before: its algorithm and manifold go.
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
            Keep(pair, kTestedHere);
        }
        // Two resting objects are not tested again; what they last found stands.
        if (dispatcher.needsCollision(a, b)) {
            const bool overlapping = SurfaceDistance(ra, rb) <= 0;
            Keep(pair, (still ? stamp : kTestedHere) | (overlapping ? kOverlapped : 0));
        }
    }
    if (Kept(pair) & kOverlapped) pa->scene->contacts.NoteOverlap(*pa, *pb);
    return true;
}

}  // namespace hs::physics_detail
