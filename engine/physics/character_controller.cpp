/*
 * Moves an upright capsule by sweeping it through the Bullet world. Move syncs the collider's
 * proxy, pushes the capsule out of overlaps, then slides it sideways and after that vertically,
 * raised by a step first when it stood on ground, and once more without the step if that ended
 * badly. Both Bullet callbacks ask Blocking which colliders count. The trial positions are plain
 * values; only at the end does the displacement reach the transform and the proxy.
 */
#include "engine/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/scene_impl.h"

namespace hs {

using physics_detail::ColliderProxy;
using physics_detail::ProxyBase;
using physics_detail::ProxyKind;
using physics_detail::SceneImpl;
using physics_detail::ToBt;
using physics_detail::ToHs;

bool CharacterController::Describe(ShapeDesc& d) const {
    // Always upright, whatever the object's rotation; scaled like the object.
    Vector3 pos, s;
    Quaternion rot;
    WorldPose(transform(), pos, rot, s);
    d.kind = ShapeDesc::Kind::Capsule;
    // The centre offset turns with the object even though the capsule itself stays upright.
    d.position = pos + rot * (s * center);
    d.rotation = Quaternion{1, 0, 0, 0};
    d.axis = 1;
    // A capsule has one radius, so the larger horizontal scale wins: radius 0.5 under scale (2, 1,
    // 3) gives 1.5.
    d.radius = std::abs(radius) * std::max(std::abs(s.x), std::abs(s.z));
    d.height = std::abs(height * s.y);
    return true;
}

namespace {

constexpr float kGap = 0.01f;  // distance kept from the surfaces it touches
// Bounds how many surfaces one slide can turn along; motion still left after the last round is
// dropped.
constexpr int kSlideIterations = 4;

// Whether a collider stops the controller: solid, not part of the character itself, and on a
// layer that collides with the controller's.
class Blocking {
  public:
    Blocking(const SceneImpl& s, const ColliderProxy& self)
        : scene_(s),
          self_(self),
          selfTransform_(self.collider->transform()),
          layer_(self.collider->gameObject().layer) {}

    bool Collider(const ColliderProxy& p) const {
        if (&p == &self_ || p.trigger) return false;
        if (p.collider->transform().IsChildOf(selfTransform_)) return false;
        return scene_.system.LayersCollide(layer_, p.collider->gameObject().layer);
    }
    // Broadphase check; a body's colliders are checked one by one later.
    bool Object(const btCollisionObject* o) const {
        if (o == self_.object.get() || !o->hasContactResponse()) return false;
        auto* base = static_cast<ProxyBase*>(o->getUserPointer());
        if (!base) return false;
        if (base->kind == ProxyKind::Collider)
            return Collider(*static_cast<const ColliderProxy*>(base));
        // A body is let through whole here, because its colliders may differ in layer and trigger
        // state; the collectors look up the collider that was hit and test it with Collider.
        return true;
    }
    const SceneImpl& scene() const { return scene_; }
    const ColliderProxy& self() const { return self_; }

  private:
    const SceneImpl& scene_;
    const ColliderProxy& self_;
    const Transform& selfTransform_;
    int layer_;
};

struct SweepHit {
    bool hit = false;
    float fraction = 1;
    Vector3 normal{0, 0, 0};
};

// Keeps the nearest blocking hit of a sweep. Returning m_closestHitFraction unchanged rejects a
// hit without shortening the sweep, so another object farther along can still be found.
class SweepCollector : public btCollisionWorld::ConvexResultCallback {
  public:
    SweepCollector(const Blocking& blocking, const Vector3& dir) : blocking_(blocking), dir_(dir) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ConvexResultCallback::needsCollision(proxy) &&
               blocking_.Object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // Bullet may hand over the normal in the hit object's space; the comparison with dir_
        // needs it in world space.
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_hitCollisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        // A zero normal cannot be normalized and gives no direction to slide along.
        if (n.length2() < 1e-12f) return m_closestHitFraction;
        Vector3 normal = ToHs(n.normalized());
        // Surfaces it slides along or moves away from do not stop it.
        if (glm::dot(normal, dir_) > -1e-4f) return m_closestHitFraction;
        // The index tells ProxyAt which collider of the object was hit; 0 is used when Bullet
        // gives no shape info.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        const ColliderProxy* p = blocking_.scene().ProxyAt(r.m_hitCollisionObject, child);
        if (!p || !blocking_.Collider(*p)) return m_closestHitFraction;
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            result.hit = true;
            result.fraction = r.m_hitFraction;
            result.normal = normal;
        }
        return m_closestHitFraction;
    }

    SweepHit result;

  private:
    const Blocking& blocking_;
    Vector3 dir_;
};

// The deepest overlap of the capsule with something solid.
class PenetrationCollector : public btCollisionWorld::ContactResultCallback {
  public:
    PenetrationCollector(const Blocking& blocking, const Vector3& center, float halfSegment)
        : blocking_(blocking), center_(center), halfSegment_(halfSegment) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               blocking_.Object(static_cast<btCollisionObject*>(proxy->m_clientObject));
    }

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int,
                             int index0, const btCollisionObjectWrapper* w1, int,
                             int index1) override {
        // The capsule can be either side of the reported pair, so the other object, its child
        // index, the contact point and the normal are all chosen by this flag.
        bool selfFirst = w0->getCollisionObject() == blocking_.self().object.get();
        const btCollisionObject* other =
            selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        const ColliderProxy* p = blocking_.scene().ProxyAt(other, selfFirst ? index1 : index0);
        if (!p || !blocking_.Collider(*p)) return 0;
        // Overlap is a negative distance, so deeper means smaller: -0.05 replaces -0.02.
        float depth = cp.getDistance();
        if (depth >= deepest) return 0;
        Vector3 onSelf = ToHs(selfFirst ? cp.getPositionWorldOnA() : cp.getPositionWorldOnB());
        // Bullet's normal points from B towards A, so it is negated when the capsule is B.
        Vector3 n = ToHs(selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        // The push must point from the touching point into the capsule's axis.
        float y = std::clamp(onSelf.y, center_.y - halfSegment_, center_.y + halfSegment_);
        Vector3 inward = Vector3(center_.x, y, center_.z) - onSelf;
        if (glm::dot(n, inward) < 0) n = -n;
        deepest = depth;
        push = n;
        return 0;
    }

    float deepest = -1e-4f;  // overlaps shallower than this are left alone
    Vector3 push{0, 0, 0};

  private:
    const Blocking& blocking_;
    Vector3 center_;
    float halfSegment_;
};

enum class Phase { Side, Down, Up };

class ControllerMotion {
  public:
    // Needs self.shape to be set, which Move checks before building this. The cast to a convex
    // shape relies on Describe always choosing a capsule.
    ControllerMotion(SceneImpl& s, ColliderProxy& self, float minWalkableY)
        : scene_(s),
          self_(self),
          blocking_(s, self),
          shape_(static_cast<btConvexShape*>(self.shape->shape.get())),
          halfSegment_(std::max(0.0f, self.desc.height * 0.5f - self.desc.radius)),
          minWalkableY_(minWalkableY) {}

    // Returns the nearest blocking hit, its fraction measured along `delta`. A tiny delta has no
    // usable direction and reports no hit.
    SweepHit Sweep(const Vector3& from, const Vector3& delta) const {
        float len = glm::length(delta);
        if (len < 1e-7f) return {};
        SweepCollector cb(blocking_, delta / len);
        btTransform a(btQuaternion::getIdentity(), ToBt(from));
        btTransform b(btQuaternion::getIdentity(), ToBt(from + delta));
        scene_.dynamics.convexSweepTest(shape_, a, b, cb, 0.0f);
        return cb.result;
    }

    // Pushes the capsule out of whatever it has come to overlap (something moved into it).
    Vector3 Depenetrate(Vector3 p) {
        // Each round resolves only the deepest overlap, since leaving one surface can press the
        // capsule into another. In a tight spot some overlap may remain after the last round.
        for (int i = 0; i < 4; ++i) {
            // contactTest uses the object's own transform, so the object must be moved to the
            // trial position first.
            self_.object->setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(p)));
            PenetrationCollector cb(blocking_, p, halfSegment_);
            scene_.dynamics.contactTest(self_.object.get(), cb);
            if (cb.deepest >= -1e-4f) break;
            // Goes slightly past the surface so the next sweep does not start in contact: an
            // overlap of 0.05 moves it 0.055.
            p += cb.push * (-cb.deepest + kGap * 0.5f);
        }
        return p;
    }

    // Rises by up to `height` (less under a ceiling); returns how far it rose.
    float Rise(Vector3& p, float height) const {
        SweepHit h = Sweep(p, Vector3(0, height, 0));
        // Stops short of the ceiling by kGap: a height of 0.3 hit at fraction 0.5 rises 0.14. The
        // caller needs the real climb to take it off again.
        float climbed = h.hit ? std::max(0.0f, h.fraction * height - kGap) : height;
        p.y += climbed;
        return climbed;
    }

    // Moves by `delta`, sliding along what it hits. Side moves turn along walls and climb
    // walkable slopes; downward moves stop on walkable ground and slide down steep ground.
    Vector3 Slide(Vector3 p, Vector3 delta, Phase phase, int& flags, bool& landed) const {
        for (int i = 0; i < kSlideIterations; ++i) {
            float len = glm::length(delta);
            if (len < 1e-6f) break;
            Vector3 dir = delta / len;
            SweepHit h = Sweep(p, delta);
            if (!h.hit) {
                p += delta;
                break;
            }
            float travel = h.fraction * len;
            // Cosine between the motion and the surface's inward direction. Dividing kGap by it
            // keeps the gap measured square to the surface: at 0.5 the capsule backs off 0.02. The
            // floor of 0.1 limits this to 0.1 on grazing hits.
            float facing = std::max(-glm::dot(dir, h.normal), 0.1f);
            float moved = std::max(0.0f, travel - kGap / facing);
            p += dir * moved;
            // The flag follows the phase and not the normal, so a walkable slope met while moving
            // sideways also reports Sides.
            flags |= phase == Phase::Side   ? CharacterController::Sides
                     : phase == Phase::Down ? CharacterController::Below
                                            : CharacterController::Above;
            Vector3 rest = dir * (len - moved);
            Vector3 n = h.normal;
            if (phase == Phase::Up) break;
            // Ending the drop here keeps a character from creeping down a walkable slope under its
            // downward motion.
            if (phase == Phase::Down && n.y >= minWalkableY_) {
                landed = true;
                break;
            }
            if (phase == Phase::Side && n.y < minWalkableY_) {
                // Too steep to walk up: it stops the move like a wall.
                n.y = 0;
                // Without a horizontal part there is no wall direction to slide along, and
                // normalizing would divide by nearly zero.
                if (glm::length(n) < 1e-4f) break;
                n = glm::normalize(n);
            }
            // Removes the part of the rest that runs into the surface. Against a wall with normal
            // (-1, 0, 0), (1, 0, 1) becomes (0, 0, 1); on a slope with normal (-0.6, 0.8, 0), (1,
            // 0, 0) becomes (0.64, 0.48, 0), which climbs.
            delta = rest - n * glm::dot(rest, n);
        }
        return p;
    }

  private:
    SceneImpl& scene_;
    ColliderProxy& self_;
    Blocking blocking_;
    btConvexShape* shape_;
    // Distance from the capsule's centre to each cap centre: height 2 and radius 0.5 give 0.5. A
    // height below the diameter gives 0, a sphere.
    float halfSegment_;
    float minWalkableY_;
};

}  // namespace

CharacterController::CollisionFlags CharacterController::Move(const Vector3& motion) {
    auto* proxy = static_cast<ColliderProxy*>(physicsHandle);
    if (proxy) {
        proxy->scene->EnsureSynced();
        proxy->scene->SyncCollider(*proxy);  // the size or the transform may have changed
    }
    if (!proxy || !proxy->object || !proxy->shape) {
        // Not in a physics world (disabled or inactive): it does not move.
        velocity_ = Vector3(0, 0, 0);
        flags_ = None;
        return None;
    }
    // With the default minMoveDistance of 0 even a zero motion passes on, so it still resolves
    // overlaps and probes for ground.
    if (glm::length(motion) < minMoveDistance) {
        velocity_ = Vector3(0, 0, 0);
        return None;
    }
    SceneImpl& scene = *proxy->scene;
    // The slope limit as the smallest upward part of a walkable normal: 45 degrees gives about
    // 0.707. The small margin lets a slope of exactly the limit pass.
    float minWalkableY = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * Mathf::Deg2Rad) - 1e-4f;
    ControllerMotion m(scene, *proxy, minWalkableY);
    // This is the capsule's centre, not the object's position; only differences from it are
    // applied to the transform.
    const Vector3 start = proxy->desc.position;
    const Vector3 from = m.Depenetrate(start);
    const Vector3 side(motion.x, 0, motion.z);

    struct Result {
        Vector3 position;
        int flags = 0;
        bool landed = false;
    };
    // Each attempt starts afresh from `from` with empty flags, so nothing of a rejected step
    // carries over.
    auto attempt = [&](bool stepUp) {
        Result r{from};
        float climbed = stepUp ? m.Rise(r.position, stepOffset) : 0.0f;
        r.position = m.Slide(r.position, side, Phase::Side, r.flags, r.landed);
        // The climb is taken back by the vertical move: a motion of -0.1 after rising 0.3 drops
        // 0.4.
        float dy = motion.y - climbed;
        if (dy < 0)
            r.position = m.Slide(r.position, Vector3(0, dy, 0), Phase::Down, r.flags, r.landed);
        else if (dy > 0)
            r.position = m.Slide(r.position, Vector3(0, dy, 0), Phase::Up, r.flags, r.landed);
        return r;
    };
    // Stepping needs ground from the previous Move, so a character in the air is not lifted onto
    // ledges.
    bool tryStep = grounded_ && stepOffset > 0 && glm::length(side) > 1e-6f;
    // With stepOffset 0.3 and a ledge 0.2 high, the capsule rises 0.3, passes the edge and drops
    // about 0.1 onto it; `landed` is then set and the step is kept.
    Result r = attempt(tryStep);
    // A step is kept only when it ends on walkable ground or no higher than without it.
    if (tryStep && !r.landed && r.position.y > from.y + std::max(motion.y, 0.0f) + 1e-4f)
        r = attempt(false);

    flags_ = CollisionFlags(r.flags);
    grounded_ = (r.flags & Below) != 0;
    // Nothing below was hit, so look for ground just out of reach: skinWidth 0.08 probes 0.09
    // down. Upward motion skips this, so a jump leaves the ground at once.
    if (!grounded_ && motion.y <= 0) {
        SweepHit probe = m.Sweep(r.position, Vector3(0, -(std::max(skinWidth, 0.0f) + kGap), 0));
        grounded_ = probe.hit && probe.normal.y > 0;
    }
    float dt = world().time.deltaTime;
    // Measured from `start`, so a push out of an overlap counts as velocity too. A zero time step
    // gives zero.
    velocity_ = dt > 0 ? (r.position - start) / dt : Vector3(0, 0, 0);
    Transform& t = transform();
    t.SetPosition(t.position() + (r.position - start));
    // Must follow SetPosition, because Describe reads the transform. The Bullet object still
    // stands where Depenetrate last tried it until it is placed again.
    Describe(proxy->desc);
    scene.PlaceOwnObject(*proxy);
    return flags_;
}

// Only the settings are listed; grounded_, velocity_ and flags_ are results of Move and stay out.
HS_COMPONENT(CharacterController) {
    t.inherit<Collider>();
    t.field("radius", &CharacterController::radius);
    t.field("height", &CharacterController::height);
    t.field("slopeLimit", &CharacterController::slopeLimit);
    t.field("stepOffset", &CharacterController::stepOffset);
    t.field("skinWidth", &CharacterController::skinWidth);
    t.field("minMoveDistance", &CharacterController::minMoveDistance);
}

}  // namespace hs
