// Ray casts and overlap tests of a physics scene.
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/ray_shapes.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/scene_impl.h"

namespace hs {

using physics_detail::ColliderProxy;
using physics_detail::IsRayPrimitive;
using physics_detail::RayAgainstPrimitive;
using physics_detail::SceneImpl;
using physics_detail::ShapeRayHit;
using physics_detail::ToBt;
using physics_detail::ToHs;

// Null on a hit that was never filled in, as is transform() below.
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
// The fixed part serves short rays, the relative part the float rounding that grows with distance.
// With maxDistance 10 the limit is 10.00012; with 1000 it is 1000.0021.
constexpr float kEndTolerance = 1e-4f;
constexpr float kEndRelativeTolerance = 2e-6f;

// The fraction is measured along the lengthened Bullet ray, so it becomes a distance only when
// multiplied by that same length.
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
    // Bullet's own filter groups only: the layers are checked hit by hit.
    bool PassesGroups(btBroadphaseProxy* proxy) const {
        return RayResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // For a compound, Bullet passes the child's index in m_triangleIndex; a plain shape may
        // come without shape info, and then index 0 is used.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0;
        ColliderProxy* p = scene_.ProxyAt(r.m_collisionObject, child);
        // The layer is tested again here because compounds pass needsCollision whatever their
        // children's layers. Returning the fraction unchanged keeps a masked-out collider from
        // hiding one behind it.
        if (!p || !scene_.LayerInMask(p->collider->gameObject().layer, mask_))
            return m_closestHitFraction;
        // Bullet gives some normals in the object's local space; those are rotated into world
        // space, without the translation.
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
            // Shortening the ray lets Bullet skip whatever lies farther away. Setting
            // m_collisionObject is what makes hasHit() true.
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

// The ray against one Bullet object: spheres, capsules, boxes and compounds of them in closed
// form, every other shape by Bullet's own test. Hits go to `cb` as Bullet would report them
// (a compound's child by its index), so the collector treats both alike. The closed forms are
// cheaper than reaching the object's layer through its collider, so the collector checks the
// layer of their hits only; the costlier Bullet tests are spared for objects off the mask.
void RayAgainstObject(const btCollisionObject& object, const btVector3& from, const btVector3& to,
                      RayCollector& cb) {
    const btCollisionShape& shape = *object.getCollisionShape();
    const btTransform& pose = object.getWorldTransform();
    auto report = [&](const ShapeRayHit& hit, const btMatrix3x3& basis, int child) {
        btCollisionWorld::LocalShapeInfo info{-1, child};
        btCollisionWorld::LocalRayResult result(&object, child >= 0 ? &info : nullptr,
                                                basis * hit.normal, hit.fraction);
        cb.addSingleResult(result, true);
    };
    if (IsRayPrimitive(shape)) {
        ShapeRayHit hit;
        if (RayAgainstPrimitive(shape, pose.invXform(from), pose.invXform(to),
                                cb.m_closestHitFraction, hit))
            report(hit, pose.getBasis(), -1);
        return;
    }
    if (shape.getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
        const auto& compound = static_cast<const btCompoundShape&>(shape);
        const int n = compound.getNumChildShapes();
        bool primitives = true;
        for (int i = 0; i < n && primitives; ++i)
            primitives = IsRayPrimitive(*compound.getChildShape(i));
        if (primitives) {
            for (int i = 0; i < n; ++i) {
                const btTransform childPose = pose * compound.getChildTransform(i);
                ShapeRayHit hit;
                if (RayAgainstPrimitive(*compound.getChildShape(i), childPose.invXform(from),
                                        childPose.invXform(to), cb.m_closestHitFraction, hit))
                    report(hit, childPose.getBasis(), i);
            }
            return;
        }
    }
    if (!cb.needsCollision(const_cast<btCollisionObject&>(object).getBroadphaseHandle())) return;
    btTransform fromPose(btMatrix3x3::getIdentity(), from), toPose(btMatrix3x3::getIdentity(), to);
    btCollisionWorld::rayTestSingle(fromPose, toPose, const_cast<btCollisionObject*>(&object),
                                    &shape, pose, cb);
}

// The broadphase's two trees (moving and resting objects) walked along the ray from `from` to
// `to`. Boxes beyond the nearest hit so far are left out (a collector of every hit keeps that
// at the ray's end). Ordering children by distance does not pay: few rays hit anything.
void CastRay(SceneImpl& s, const btVector3& from, const btVector3& to, RayCollector& cb) {
    // Four lanes at once (x, y, z and an unused one): most of a cast is these box tests.
    using Float4 = float __attribute__((vector_size(16)));
    static_assert(sizeof(btVector3) == sizeof(Float4), "Bullet built with single precision");
    auto load = [](const btVector3& v) {
        Float4 f;
        std::memcpy(&f, &v, sizeof f);
        return f;
    };
    const btVector3 d = to - from;
    Float4 start = load(from), inverse{0, 0, 0, 0};
    start[3] = 0;
    for (int i = 0; i < 3; ++i) inverse[i] = d[i] == 0 ? BT_LARGE_FLOAT : 1 / d[i];
    // Whether the ray meets the box before `limit` (a fraction of the ray).
    auto meets = [&](const btDbvtVolume& box, btScalar limit) {
        const Float4 t0 = (load(box.Mins()) - start) * inverse;
        const Float4 t1 = (load(box.Maxs()) - start) * inverse;
        const Float4 near = t0 < t1 ? t0 : t1, far = t0 < t1 ? t1 : t0;
        const btScalar lo = std::max(std::max(near[0], near[1]), std::max(near[2], btScalar(0)));
        const btScalar hi = std::min(std::min(far[0], far[1]), std::min(far[2], limit));
        return lo <= hi;
    };
    std::vector<const btDbvtNode*>& stack = s.rayStack;
    for (const btDbvt* tree : {&s.broadphase.m_sets[0], &s.broadphase.m_sets[1]}) {
        if (!tree->m_root || !meets(tree->m_root->volume, cb.m_closestHitFraction)) continue;
        stack.clear();
        stack.push_back(tree->m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (node->isleaf()) {
                auto* proxy = static_cast<btBroadphaseProxy*>(node->data);
                if (cb.PassesGroups(proxy))
                    RayAgainstObject(*static_cast<btCollisionObject*>(proxy->m_clientObject), from,
                                     to, cb);
                continue;
            }
            const btScalar limit = cb.m_closestHitFraction;
            const bool in0 = meets(node->childs[0]->volume, limit);
            const bool in1 = meets(node->childs[1]->volume, limit);
            if (in1) stack.push_back(node->childs[1]);
            if (in0) stack.push_back(node->childs[0]);
        }
    }
}

// Rays up to this long are cast as they are: hits along them keep a precision far finer than
// the end tolerance, and most rays of the games (sight, clear shots, ground probes) are short.
constexpr float kPlainRayLength = 1000;

// Casts from origin along direction; false when nothing can be hit. `length` is how far the
// Bullet ray reaches (a long or endless ray no further than the world's objects, so that it
// stays precise).
bool PrepareRay(SceneImpl& s, const Vector3& origin, const Vector3& direction, float maxDistance,
                Vector3& dir, float& length) {
    if (!(maxDistance >= 0)) return false;
    float len = glm::length(direction);
    if (!(len > 0) || !std::isfinite(len)) return false;
    dir = direction / len;
    if (maxDistance <= kPlainRayLength) {
        length = maxDistance + kEndSlack * std::max(1.0f, maxDistance);
        return true;
    }
    btVector3 lo, hi;
    s.broadphase.getBroadphaseAabb(lo, hi);
    if (!(lo.x() <= hi.x())) return false;  // nothing in the world
    Vector3 far = glm::max(glm::abs(ToHs(lo) - origin), glm::abs(ToHs(hi) - origin));
    float reach = glm::length(far) + 1.0f;
    length = std::min(maxDistance, reach);
    length += kEndSlack * std::max(1.0f, length);
    return true;
}

// `length` must be the lengthened one from PrepareRay. A surface at 10 on a ray of 10.01 has
// fraction 10 / 10.01, which gives back distance 10.
RaycastHit MakeHit(const RayHitRecord& r, const Vector3& origin, const Vector3& dir, float length) {
    RaycastHit h;
    h.distance = r.fraction * length;
    h.point = origin + dir * h.distance;
    h.normal = r.normal;
    h.collider = r.proxy->collider;
    h.rigidbody = r.proxy->collider->attachedRigidbody();
    return h;
}

// Cuts off hits found only in the slack: with maxDistance 10, one at 10.005 is dropped. An
// infinite maxDistance lets every finite distance through.
bool WithinReach(float distance, float maxDistance) {
    return distance <= maxDistance + kEndTolerance + kEndRelativeTolerance * maxDistance;
}

}  // namespace

namespace {

// The nearest hit of a ray, with `cast` walking what it may meet into the collector.
template <class Cast>
bool NearestHit(SceneImpl& s, const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                float maxDistance, int layerMask, Cast cast) {
    s.EnsureSynced();
    Vector3 dir;
    float length = 0;
    if (!PrepareRay(s, origin, direction, maxDistance, dir, length)) return false;
    RayCollector cb(s, layerMask, nullptr);
    cast(ToBt(origin), ToBt(origin + dir * length), cb);
    if (!cb.hasHit() || !cb.best.proxy) return false;
    RaycastHit h = MakeHit(cb.best, origin, dir, length);
    if (!WithinReach(h.distance, maxDistance)) return false;
    if (hit) *hit = h;
    return true;
}

}  // namespace

bool PhysicsScene::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask) {
    SceneImpl& s = *impl_;
    return NearestHit(s, origin, direction, hit, maxDistance, layerMask,
                      [&s](const btVector3& from, const btVector3& to, RayCollector& cb) {
                          CastRay(s, from, to, cb);
                      });
}

bool PhysicsScene::RaycastAmong(const std::vector<Collider*>& candidates, const Vector3& origin,
                                const Vector3& direction, RaycastHit* hit, float maxDistance,
                                int layerMask) {
    SceneImpl& s = *impl_;
    auto among = [&](const btVector3& from, const btVector3& to, RayCollector& cb) {
        for (const Collider* c : candidates) {
            const auto* p = c ? static_cast<const ColliderProxy*>(c->physicsHandle) : nullptr;
            if (!p || p->scene != &s) continue;
            btCollisionObject* object = p->Carrier();
            btBroadphaseProxy* handle = object ? object->getBroadphaseHandle() : nullptr;
            if (handle && cb.PassesGroups(handle)) RayAgainstObject(*object, from, to, cb);
        }
    };
    return NearestHit(s, origin, direction, hit, maxDistance, layerMask, among);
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
    CastRay(s, ToBt(origin), ToBt(origin + dir * length), cb);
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

// Overlap answers come in instance-id order, each collider once (a compound's children may
// report the same one twice).
void SortByInstanceId(std::vector<Collider*>& out) {
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
        return a->GetInstanceID() < b->GetInstanceID();
    });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

// Called once per contact point, so one collider can be added several times; OverlapSphere removes
// the repeats.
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
        // The probe may arrive on either side of the pair. The child index has to be taken from
        // the other side, or ProxyAt would look up the wrong collider.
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
    SortByInstanceId(out);
}

namespace {

// Every collider behind the broadphase boxes that meet a box: its own, or those of a rigid
// body's compound that are on a layer of the mask.
// Masks whose layers hold at most this many colliders are searched member by member.
constexpr size_t kFewMembers = 256;

class BoundsCollector : public btBroadphaseAabbCallback {
  public:
    BoundsCollector(const SceneImpl& scene, int mask, std::vector<Collider*>& out)
        : scene_(scene), mask_(mask), out_(out) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* base = static_cast<const physics_detail::ProxyBase*>(o->getUserPointer());
        if (!base) return true;
        if (base->kind == physics_detail::ProxyKind::Collider)
            Take(*proxy, *static_cast<const ColliderProxy*>(base));
        else
            for (const ColliderProxy* child :
                 static_cast<const physics_detail::BodyProxy*>(base)->children)
                Take(*proxy, *child);
        return true;
    }

    // A collider behind a box that met the query's.
    void Take(const btBroadphaseProxy& proxy, const ColliderProxy& p) {
        // Bullet's own filter groups, as a contact test applies them.
        if (!(proxy.m_collisionFilterGroup & btBroadphaseProxy::AllFilter) ||
            !(btBroadphaseProxy::DefaultFilter & proxy.m_collisionFilterMask))
            return;
        if (scene_.LayerInMask(p.collider->gameObject().layer, mask_)) out_.push_back(p.collider);
    }

  private:
    const SceneImpl& scene_;
    int mask_;
    std::vector<Collider*>& out_;
};

}  // namespace

void PhysicsScene::OverlapSphereBounds(const Vector3& center, float radius,
                                       std::vector<Collider*>& out, int layerMask) {
    out.clear();
    if (!(radius >= 0) || !std::isfinite(center.x + center.y + center.z)) return;
    SceneImpl& s = *impl_;
    s.EnsureSynced();
    // The box OverlapSphere's contact test starts from, so nothing it finds is left out.
    const float r = std::max(radius, 1e-4f);
    const btVector3 c = ToBt(center), extent(r, r, r);
    BoundsCollector cb(s, layerMask, out);
    size_t members = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (s.LayerInMask(layer, layerMask)) members += s.layerMembers[layer].size();
    if (members <= kFewMembers) {
        // The same boxes the broadphase would test, looked up through the layers' members.
        const btDbvtVolume box = btDbvtVolume::FromMM(c - extent, c + extent);
        for (int layer = 0; layer < 32; ++layer) {
            if (!s.LayerInMask(layer, layerMask)) continue;
            for (const ColliderProxy* p : s.layerMembers[layer]) {
                const btCollisionObject* o = p->Carrier();
                const auto* proxy =
                    o ? static_cast<const btDbvtProxy*>(o->getBroadphaseHandle()) : nullptr;
                if (proxy && proxy->leaf && Intersect(proxy->leaf->volume, box))
                    cb.Take(*proxy, *p);
            }
        }
    } else {
        s.broadphase.aabbTest(c - extent, c + extent, cb);
    }
    SortByInstanceId(out);
}

}  // namespace hs
