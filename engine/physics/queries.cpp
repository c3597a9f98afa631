// Ray casts and overlap tests of a physics scene.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/scene_impl.h"

namespace hs {

using physics_detail::ColliderProxy;
using physics_detail::SceneImpl;
using physics_detail::ToBt;
using physics_detail::ToHs;

GameObject* RaycastHit::gameObject() const {
    return collider ? &collider->gameObject() : nullptr;
}

Transform* RaycastHit::transform() const {
    if (rigidbody) return &rigidbody->transform();
    return collider ? &collider->transform() : nullptr;
}

namespace {

// Hits exactly at the end of the ray count; Bullet stops just short of it, so rays are cast a
// little further and trimmed back to the end, give or take float precision.
constexpr float kEndSlack = 1e-3f;
constexpr float kEndTolerance = 1e-4f;
constexpr float kEndRelativeTolerance = 2e-6f;

struct RayHitRecord {
    float fraction = 1;
    Vector3 normal{0, 0, 0};
    ColliderProxy* proxy = nullptr;
};

// Whether a query with `mask` may consider the object behind `proxy`: a collider by its own
// layer; a rigid body's compound when one of its colliders is on a layer of the mask (each
// hit is checked again by its own collider). Refusing here spares the narrow phase, which
// dominates queries through crowds of soldiers that each carry a body.
bool PassesLayerMask(const SceneImpl& scene, btBroadphaseProxy* proxy, int mask) {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    auto* base = static_cast<physics_detail::ProxyBase*>(o->getUserPointer());
    if (!base) return false;
    if (base->kind == physics_detail::ProxyKind::Collider)
        return scene.LayerInMask(static_cast<ColliderProxy*>(base)->collider->gameObject().layer,
                                 mask);
    for (const ColliderProxy* child : static_cast<physics_detail::BodyProxy*>(base)->children)
        if (scene.LayerInMask(child->collider->gameObject().layer, mask)) return true;
    return false;
}

class RayCollector : public btCollisionWorld::RayResultCallback {
  public:
    RayCollector(const SceneImpl& scene, int mask, std::vector<RayHitRecord>* all)
        : scene_(scene), mask_(mask), all_(all) {
        // Triangle meshes are hit from their front side only.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && PassesLayerMask(scene_, proxy, mask_);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        ColliderProxy* p = scene_.ProxyAt(r.m_collisionObject, child);
        if (!p || !scene_.LayerInMask(p->collider->gameObject().layer, mask_))
            return m_closestHitFraction;
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() *
                                          r.m_hitNormalLocal;
        RayHitRecord rec{r.m_hitFraction, ToHs(n.normalized()), p};
        if (all_) {
            all_->push_back(rec);
            m_collisionObject = r.m_collisionObject;
            return m_closestHitFraction;  // keep looking along the whole ray
        }
        if (r.m_hitFraction < m_closestHitFraction) {
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
            best = rec;
        }
        return m_closestHitFraction;
    }

    RayHitRecord best;

  private:
    const SceneImpl& scene_;
    int mask_;
    std::vector<RayHitRecord>* all_;
};

// Casts from origin along direction; false when nothing can be hit. `length` is how far the
// Bullet ray reaches (no further than the world's objects, so an endless ray stays precise).
bool PrepareRay(SceneImpl& s, const Vector3& origin, const Vector3& direction, float maxDistance,
                Vector3& dir, float& length) {
    if (!(maxDistance >= 0)) return false;
    float len = glm::length(direction);
    if (!(len > 0) || !std::isfinite(len)) return false;
    dir = direction / len;
    btVector3 lo, hi;
    s.broadphase.getBroadphaseAabb(lo, hi);
    if (!(lo.x() <= hi.x())) return false;  // nothing in the world
    Vector3 far = glm::max(glm::abs(ToHs(lo) - origin), glm::abs(ToHs(hi) - origin));
    float reach = glm::length(far) + 1.0f;
    length = std::min(maxDistance, reach);
    length += kEndSlack * std::max(1.0f, length);
    return true;
}

RaycastHit MakeHit(const RayHitRecord& r, const Vector3& origin, const Vector3& dir, float length) {
    RaycastHit h;
    h.distance = r.fraction * length;
    h.point = origin + dir * h.distance;
    h.normal = r.normal;
    h.collider = r.proxy->collider;
    h.rigidbody = r.proxy->collider->attachedRigidbody();
    return h;
}

bool WithinReach(float distance, float maxDistance) {
    return distance <= maxDistance + kEndTolerance + kEndRelativeTolerance * maxDistance;
}

}  // namespace

bool PhysicsScene::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask) {
    SceneImpl& s = *impl_;
    s.EnsureSynced();
    Vector3 dir;
    float length = 0;
    if (!PrepareRay(s, origin, direction, maxDistance, dir, length)) return false;
    RayCollector cb(s, layerMask, nullptr);
    s.dynamics.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    if (!cb.hasHit() || !cb.best.proxy) return false;
    RaycastHit h = MakeHit(cb.best, origin, dir, length);
    if (!WithinReach(h.distance, maxDistance)) return false;
    if (hit) *hit = h;
    return true;
}

void PhysicsScene::RaycastAll(const Vector3& origin, const Vector3& direction,
                              std::vector<RaycastHit>& out, float maxDistance, int layerMask) {
    out.clear();
    SceneImpl& s = *impl_;
    s.EnsureSynced();
    Vector3 dir;
    float length = 0;
    if (!PrepareRay(s, origin, direction, maxDistance, dir, length)) return;
    std::vector<RayHitRecord> records;
    RayCollector cb(s, layerMask, &records);
    s.dynamics.rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    for (const RayHitRecord& r : records) {
        RaycastHit h = MakeHit(r, origin, dir, length);
        if (WithinReach(h.distance, maxDistance)) out.push_back(h);
    }
    std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
}

namespace {

class OverlapCollector : public btCollisionWorld::ContactResultCallback {
  public:
    OverlapCollector(const SceneImpl& scene, const btCollisionObject& probe, int mask,
                     std::vector<Collider*>& out)
        : scene_(scene), probe_(probe), mask_(mask), out_(out) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) &&
               PassesLayerMask(scene_, proxy, mask_);
    }

    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        bool probeFirst = w0->getCollisionObject() == &probe_;
        const btCollisionObject* other =
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        ColliderProxy* p = scene_.ProxyAt(other, probeFirst ? index1 : index0);
        if (p && scene_.LayerInMask(p->collider->gameObject().layer, mask_))
            out_.push_back(p->collider);
        return 0;
    }

  private:
    const SceneImpl& scene_;
    const btCollisionObject& probe_;
    int mask_;
    std::vector<Collider*>& out_;
};

}  // namespace

void PhysicsScene::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& out,
                                 int layerMask) {
    out.clear();
    if (!(radius >= 0) || !std::isfinite(center.x + center.y + center.z)) return;
    SceneImpl& s = *impl_;
    s.EnsureSynced();
    btSphereShape sphere(std::max(radius, 1e-4f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    OverlapCollector cb(s, probe, layerMask, out);
    s.dynamics.contactTest(&probe, cb);
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return a->GetInstanceID() < b->GetInstanceID();
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace hs
