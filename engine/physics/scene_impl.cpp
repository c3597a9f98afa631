#include "engine/physics/scene_impl.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_overlap.h"

namespace hs::physics_detail {

namespace {

constexpr float kFriction = 0.6f;  // the usual default material
constexpr int kGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kMask = btBroadphaseProxy::AllFilter;

// Bullet damps as v *= (1 - d)^dt; drag means v *= 1 / (1 + drag * dt) per step.
float BulletDamping(float drag, float dt) {
    if (drag <= 0 || dt <= 0) return 0;
    float perStep = 1.0f / (1.0f + drag * dt);
    // Solves (1 - d)^dt = perStep for d. With drag 1 and dt 0.02, perStep is 0.980 and d is about
    // 0.63; Bullet's 0.37^0.02 then gives 0.980 again.
    return std::clamp(1.0f - std::pow(perStep, 1.0f / dt), 0.0f, 1.0f);
}

btTransform ObjectPose(const Rigidbody& rb) {
    return ToBt(rb.transform().position(), rb.transform().rotation());
}

// A group bit no object is added with: it flags a proxy whose pairs are gone for good.
constexpr int kPairsForgotten = 1 << 30;

struct PairOfMarkedProxy : btOverlapCallback {
    bool processOverlap(btBroadphasePair& pair) override {
        return PairCache::PairsForgotten(pair.m_pProxy0) ||
               PairCache::PairsForgotten(pair.m_pProxy1);
    }
};

// The signed-in colliders at and below `t`: the only ones a rigid body there can move (a
// crowd's shots signing in and out leave every soldier as it is).
template <class F>
void ForEachColliderBelow(const Transform& t, F&& f) {
    for (const auto& component : t.gameObject().components())
        if (const auto* c = dynamic_cast<const Collider*>(component.get()))
            if (auto* p = static_cast<ColliderProxy*>(c->physicsHandle)) f(*p);
    for (const Transform* child : t.children()) ForEachColliderBelow(*child, f);
}

// A pair of objects that the solver never moves (static and kinematic ones, triggers of
// either) only feeds the contact reports. While neither has changed since its pair was last
// tested, testing again would find what the pair's manifold already holds: a standing crowd's
// overlapping triggers are not tested again at every step.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                  const btDispatcherInfo& info) {
    const auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const bool still = a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject();
    const uint64_t stamp = still ? PairStamp(*a, *b) : 0;
    if (TestTriggerPair(pair, dispatcher, stamp)) return;
    if (still && pair.m_algorithm && Kept(pair) == stamp) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    // Only a test that ran counts (Bullet skips pairs of two resting objects).
    Keep(pair, still && pair.m_algorithm && dispatcher.needsCollision(a, b) ? stamp : 0);
}

}  // namespace

// ---------------------------------------------------------------- dispatcher

PooledDispatcher::PooledDispatcher(btCollisionConfiguration* config)
    : btCollisionDispatcher(config),
      ownManifolds_(m_persistentManifoldPoolAllocator),
      ownAlgorithms_(m_collisionAlgorithmPoolAllocator) {
    // The list of manifolds in use is sized for Bullet's own pool from the start: a crowd whose
    // pairs all get by without manifolds (triggers tested here) would otherwise grow it, one
    // allocation at a time, at the first few contacts of a battle.
    m_manifoldsPtr.reserve(ownManifolds_->getMaxCount());
}

// Bullet's own pools are its configuration's; the pools added go with the dispatcher, after the
// world that used them.
PooledDispatcher::~PooledDispatcher() = default;

btPoolAllocator* PooledDispatcher::WithRoom(btPoolAllocator* own,
                                            std::vector<std::unique_ptr<btPoolAllocator>>& extra) {
    if (own->getFreeCount() > 0) return own;
    for (auto it = extra.rbegin(); it != extra.rend(); ++it)
        if ((*it)->getFreeCount() > 0) return it->get();
    const int count = 2 * (extra.empty() ? own->getMaxCount() : extra.back()->getMaxCount());
    extra.push_back(std::make_unique<btPoolAllocator>(own->getElementSize(), count));
    return extra.back().get();
}

btPoolAllocator* PooledDispatcher::Holding(
    btPoolAllocator* own, const std::vector<std::unique_ptr<btPoolAllocator>>& extra, void* ptr) {
    if (own->validPtr(ptr)) return own;
    for (const auto& pool : extra)
        if (pool->validPtr(ptr)) return pool.get();
    return nullptr;
}

btPersistentManifold* PooledDispatcher::getNewManifold(const btCollisionObject* b0,
                                                       const btCollisionObject* b1) {
    // Bullet's own bookkeeping, on a pool with room.
    m_persistentManifoldPoolAllocator = WithRoom(ownManifolds_, manifolds_);
    btPersistentManifold* m = btCollisionDispatcher::getNewManifold(b0, b1);
    m_persistentManifoldPoolAllocator = ownManifolds_;
    return m;
}

void PooledDispatcher::releaseManifold(btPersistentManifold* manifold) {
    btPoolAllocator* pool = Holding(ownManifolds_, manifolds_, manifold);
    m_persistentManifoldPoolAllocator = pool ? pool : ownManifolds_;
    btCollisionDispatcher::releaseManifold(manifold);
    m_persistentManifoldPoolAllocator = ownManifolds_;
}

void* PooledDispatcher::allocateCollisionAlgorithm(int size) {
    if (size > ownAlgorithms_->getElementSize())
        return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    return WithRoom(ownAlgorithms_, algorithms_)->allocate(size);
}

void PooledDispatcher::freeCollisionAlgorithm(void* ptr) {
    if (btPoolAllocator* pool = Holding(ownAlgorithms_, algorithms_, ptr))
        pool->freeMemory(ptr);
    else
        btCollisionDispatcher::freeCollisionAlgorithm(ptr);
}

// ---------------------------------------------------------------- pair cache

void PairCache::MarkPairsForgotten(btBroadphaseProxy* proxy) {
    proxy->m_collisionFilterGroup |= kPairsForgotten;
}

bool PairCache::PairsForgotten(const btBroadphaseProxy* proxy) {
    return proxy && (proxy->m_collisionFilterGroup & kPairsForgotten) != 0;
}

void PairCache::ForgetMarkedPairs(btDispatcher* dispatcher) {
    PairOfMarkedProxy marked;
    processAllOverlappingPairs(&marked, dispatcher);
}

btBroadphasePair* PairCache::addOverlappingPair(btBroadphaseProxy* proxy0,
                                                btBroadphaseProxy* proxy1) {
    // A walking crowd's boxes find their pairs again each time they are moved in the tree:
    // a pair the cache holds stays as it is, without asking the filter again (a pair the
    // filter would turn away now stays all the same, as in Bullet's own cache).
    if (btBroadphasePair* known = findPair(proxy0, proxy1)) return known;
    return btHashedOverlappingPairCache::addOverlappingPair(proxy0, proxy1);
}

void PairCache::cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) {
    if (!PairsForgotten(proxy))
        btHashedOverlappingPairCache::cleanProxyFromPairs(proxy, dispatcher);
}

void PairCache::removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                                      btDispatcher* dispatcher) {
    if (!PairsForgotten(proxy))
        btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(proxy, dispatcher);
}

void PairCache::cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) {
    ReleaseTriggerPair(pair, PairsForgotten(pair.m_pProxy0) || PairsForgotten(pair.m_pProxy1));
    btHashedOverlappingPairCache::cleanOverlappingPair(pair, dispatcher);
}

bool Doomed(const Component& c) {
    return c.isMarkedForDestroy() || c.gameObject().isMarkedForDestroy();
}

void SceneImpl::ForgetPairsOfDoomed() {
    bool any = false;
    auto mark = [&any](btCollisionObject* o) {
        if (btBroadphaseProxy* handle = o ? o->getBroadphaseHandle() : nullptr) {
            PairCache::MarkPairsForgotten(handle);
            any = true;
        }
    };
    for (auto& p : colliders)
        if (p->object && Doomed(*p->collider)) mark(p->object.get());
    for (auto& b : bodies)
        if (b->inWorld && Doomed(*b->rb)) mark(b->body.get());
    if (any) pairCache.ForgetMarkedPairs(&dispatcher);
}

// Climbs from the collider to the body's object, applying the local scale, rotation and position
// of each level. A centre of (0, 1, 0) under a child at (2, 0, 0) with scale 2 becomes (2, 2, 0),
// and a body scale of 3 makes it (6, 6, 0). No world position enters, so moving the whole body
// gives the same numbers, which matters because SyncCollider compares them exactly.
void RelativePose(const Collider& c, const Transform& bodyTransform, Vector3& pos,
                  Quaternion& rot) {
    Vector3 p = c.center;
    Quaternion q{1, 0, 0, 0};
    for (const Transform* t = &c.transform(); t && t != &bodyTransform; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * (t->localScale() * p);
        q = t->localRotation() * q;
    }
    pos = bodyTransform.lossyScale() * p;
    rot = glm::normalize(q);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    // An object on its way out makes no new pairs (its removal will not look for any).
    if (PairCache::PairsForgotten(p0) || PairCache::PairsForgotten(p1)) return false;
    auto traits = [&](btBroadphaseProxy* proxy, ColliderTraits& t) {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* base = o ? static_cast<ProxyBase*>(o->getUserPointer()) : nullptr;
        if (!base) return false;
        if (base->kind == ProxyKind::Collider) {
            t = scene_.Traits(*static_cast<ColliderProxy*>(base));
            t.dynamic = false;  // own objects never move under the solver
        } else {
            auto* b = static_cast<BodyProxy*>(base);
            t.layer = b->layer;
            t.trigger = false;
            t.dynamic = !b->kinematic;
            t.mover = true;
            t.rb = b->rb;
        }
        return true;
    };
    // A body without solid colliders touches nothing itself.
    auto shapeless = [](btBroadphaseProxy* proxy) {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* base = o ? static_cast<ProxyBase*>(o->getUserPointer()) : nullptr;
        return base && base->kind == ProxyKind::Body &&
               static_cast<BodyProxy*>(base)->children.empty();
    };
    if (shapeless(p0) || shapeless(p1)) return false;
    ColliderTraits a, b;
    if (!traits(p0, a) || !traits(p1, b)) return true;
    if (a.rb && a.rb == b.rb) return false;
    if (!scene_.system.LayersCollide(a.layer, b.layer)) return false;
    // Without a solver-moved side only trigger overlaps matter, and only with a mover on a side.
    if (!a.dynamic && !b.dynamic) return (a.trigger || b.trigger) && (a.mover || b.mover);
    return true;
}

namespace {

// Bullet's contact and pair pools, made with every world (a template being read makes one too).
// Bullet's defaults of 4096 each cost some megabytes written at every world's start; a crowded
// arena keeps a few hundred pairs, and past the pools Bullet takes memory from the heap.
btDefaultCollisionConstructionInfo CollisionPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}

}  // namespace

SceneImpl::SceneImpl(PhysicsSystem& sys, World& w, int id)
    : system(sys),
      world(w),
      sceneId(id),
      filter(*this),
      config(CollisionPools()),
      dispatcher(&config),
      broadphase(&pairCache),
      dynamics(&dispatcher, &broadphase, &solver, &config),
      contacts(*this) {
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    dispatcher.setNearCallback(NearCallback);
    // Moved static objects get their bounds refreshed one by one.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.setGravity(btVector3(0, 0, 0));  // each body gets gravity of its own
    // A moving object's broadphase box reaches ahead by half its own size along its motion, so a
    // walking crowd re-sorts Bullet's tree every few steps rather than at every step. Reaching
    // further keeps more pairs of boxes that do not touch (a crowd's wide trigger spheres).
    broadphase.setVelocityPrediction(0.5f);
}

// Objects leave the Bullet world before the proxies that own them are freed, and the cleared
// handles send later component calls to their fallbacks.
SceneImpl::~SceneImpl() {
    for (auto& b : bodies) {
        if (b->inWorld) dynamics.removeRigidBody(b->body.get());
        b->rb->physicsHandle = nullptr;
    }
    for (auto& p : colliders) {
        if (p->object) dynamics.removeCollisionObject(p->object.get());
        p->collider->physicsHandle = nullptr;
    }
    colliders.clear();
    bodies.clear();
}

// ---------------------------------------------------------------- membership

ColliderProxy* SceneImpl::AddCollider(Collider& c) {
    auto p = std::make_unique<ColliderProxy>();
    p->scene = this;
    p->collider = &c;
    p->controller = dynamic_cast<CharacterController*>(&c);
    p->id = c.GetInstanceID();
    ColliderProxy* raw = p.get();
    colliders.push_back(std::move(p));
    c.physicsHandle = raw;
    SyncCollider(*raw);
    return raw;
}

btCollisionObject* ColliderProxy::Carrier() const {
    if (object) return object.get();
    return body && body->inWorld ? body->body.get() : nullptr;
}

void SceneImpl::SetLayer(ColliderProxy& p, int layer) {
    p.layer = layer;
    const int indexed = layer >= 0 && layer < 32 ? layer : -1;
    if (indexed == p.indexedLayer) return;
    if (p.indexedLayer >= 0) {
        std::vector<ColliderProxy*>& members = layerMembers[p.indexedLayer];
        members[p.layerSlot] = members.back();
        members[p.layerSlot]->layerSlot = p.layerSlot;
        members.pop_back();
    }
    p.indexedLayer = indexed;
    if (indexed >= 0) {
        p.layerSlot = layerMembers[indexed].size();
        layerMembers[indexed].push_back(&p);
    }
}

void SceneImpl::RemoveCollider(ColliderProxy& p) {
    SetLayer(p, -1);
    if (p.body) {
        MarkDirty(*p.body);
        std::erase(p.body->children, &p);
        p.body = nullptr;
    }
    DestroyOwnObject(p);
    contacts.DropCollider(p.id);
    p.collider->physicsHandle = nullptr;
    std::erase_if(colliders, [&](auto& q) { return q.get() == &p; });
}

BodyProxy* SceneImpl::AddBody(Rigidbody& rb) {
    auto b = std::make_unique<BodyProxy>();
    b->scene = this;
    b->rb = &rb;
    b->id = rb.GetInstanceID();
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &emptyShape, btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserPointer(b.get());
    b->body->setLinearVelocity(ToBt(rb.velocity_));
    b->body->setAngularVelocity(ToBt(rb.angularVelocity_));
    b->signIn = nextSignIn++;
    b->dirty = true;
    ListDirty(*b);
    BodyProxy* raw = b.get();
    bodies.push_back(std::move(b));
    rb.physicsHandle = raw;
    ForEachColliderBelow(rb.transform(), [](ColliderProxy& p) { p.attachedStale = true; });
    return raw;
}

void SceneImpl::RemoveBody(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    rb.velocity_ = ToHs(b.body->getLinearVelocity());
    rb.angularVelocity_ = ToHs(b.body->getAngularVelocity());
    rb.physicsHandle = nullptr;
    TakeOutOfWorld(b);
    b.body->setCollisionShape(&emptyShape);
    b.compound.reset();
    // Its colliders now stand alone or move with a rigid body further up: those of its shape,
    // and the others at and below its object (one moved elsewhere since finds out at its next
    // sync, by its new parents).
    std::vector<ColliderProxy*>& affected = scratch_;
    affected.assign(b.children.begin(), b.children.end());
    ForEachColliderBelow(rb.transform(), [&](ColliderProxy& p) {
        p.attachedStale = true;
        if (p.attached == &rb && p.body != &b) affected.push_back(&p);
    });
    for (ColliderProxy* p : affected) p->body = nullptr;
    b.children.clear();
    // Colliders going away with the body are not rebuilt on their own for the moment they have.
    for (ColliderProxy* p : affected)
        if (!Doomed(*p->collider)) SyncCollider(*p);
    if (b.listedDirty) std::erase(dirtyBodies, &b);
    std::erase_if(bodies, [&](auto& q) { return q.get() == &b; });
}

void SceneImpl::DestroyOwnObject(ColliderProxy& p) {
    if (!p.object) return;
    dynamics.removeCollisionObject(p.object.get());
    p.object.reset();
}

void SceneImpl::CreateOwnObject(ColliderProxy& p) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(p.shape->shape.get());
    o->setUserPointer(&p);
    bool moving = p.controller || p.attached;
    int flags =
        moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    // Overlaps are still found, but the solver does not push the objects apart.
    if (p.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setFriction(kFriction);
    // Static objects sleep so the world skips their bounds; moving ones never sleep, so their
    // contacts are found every step.
    o->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    o->setWorldTransform(ToBt(p.desc.position, p.desc.rotation));
    p.object = std::move(o);
    dynamics.addCollisionObject(p.object.get(), kGroup, kMask);
}

void SceneImpl::PlaceOwnObject(ColliderProxy& p) {
    if (!p.object) return;
    p.object->setWorldTransform(ToBt(p.desc.position, p.desc.rotation));
    // A static collider that moves (one on a walking character without a rigid body) is kept
    // awake from then on: Bullet's broadphase would otherwise move it between its resting and
    // its moving tree, making tree nodes, each time it stops and starts again.
    if (p.object->isStaticObject()) {
        p.object->setCollisionFlags(
            (p.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
            btCollisionObject::CF_KINEMATIC_OBJECT);
        p.object->forceActivationState(DISABLE_DEACTIVATION);
    }
    // Right before a step Bullet refreshes the bounds of every active object itself.
    if (!syncingForStep || !p.object->isActive()) dynamics.updateSingleAabb(p.object.get());
}

namespace {
uint64_t ParentChain(const Collider& c) {
    uint64_t chain = 1469598103934665603ull;
    for (const Transform* t = c.transform().parent(); t; t = t->parent())
        chain = (chain ^ reinterpret_cast<uintptr_t>(t)) * 1099511628211ull;
    return chain;
}
}  // namespace

Rigidbody* SceneImpl::FindAttached(ColliderProxy& p) {
    if (p.controller) return nullptr;  // controllers always stand alone
    // A new parent, or any change above, gives the transform a new pose stamp.
    const uint64_t stamp = p.collider->transform().poseStamp();
    if (stamp == p.poseStamp && !p.attachedStale) return p.attached;
    p.poseStamp = stamp;
    const uint64_t chain = ParentChain(*p.collider);
    if (chain == p.parentChain && !p.attachedStale) return p.attached;
    p.parentChain = chain;
    p.attachedStale = false;
    p.found = p.collider->attachedRigidbody();
    return p.found;
}

Rigidbody* SceneImpl::AttachedRigidbody(const ColliderProxy& p) const {
    // A rigid body marked for removal is no longer found; one signing in or out marks the
    // look-up stale, and one found before the collider moved elsewhere is not looked at.
    if (!p.controller && !p.attachedStale && ParentChain(*p.collider) == p.parentChain &&
        !(p.found && p.found->isMarkedForDestroy()))
        return p.found;
    return p.collider->attachedRigidbody();
}

void SceneImpl::SyncCollider(ColliderProxy& p) {
    Collider& c = *p.collider;
    // A collider on its way out stays as it is until its frame ends: a shot that hit something
    // keeps its body rather than being rebuilt, at a crowd's cost, for the moment it has left.
    if (p.hasShape && Doomed(c)) return;
    Rigidbody* rb = FindAttached(p);
    BodyProxy* bp = rb ? static_cast<BodyProxy*>(rb->physicsHandle) : nullptr;
    if (bp && bp->scene != this) {
        rb = nullptr;
        bp = nullptr;
    }
    ShapeDesc d;
    bool has = c.Describe(d);
    bool trigger = c.isTrigger;
    int layer = c.gameObject().layer;
    BodyProxy* want = (bp && has && !trigger) ? bp : nullptr;
    bool structural = want != p.body || rb != p.attached || trigger != p.trigger ||
                      has != p.hasShape || (has && !d.SameShape(p.desc));
    if (structural) {
        if (p.body) {
            MarkDirty(*p.body);
            std::erase(p.body->children, &p);
            p.body = nullptr;
        }
        DestroyOwnObject(p);
        p.shape.reset();
        p.desc = d;
        p.hasShape = has;
        p.trigger = trigger;
        SetLayer(p, layer);
        p.attached = rb;
        if (has) p.shape = BuildShape(d, /*allowConcave=*/want == nullptr);
        if (!p.shape) return;
        if (want) {
            // Out of the world before it changes: its pairs go as the shape they were found with.
            MarkDirty(*want);
            p.body = want;
            want->children.push_back(&p);
            RelativePose(c, rb->transform(), p.relPosition, p.relRotation);
        } else {
            CreateOwnObject(p);
        }
        return;
    }
    if (!p.shape) return;
    if (p.body) {
        Vector3 rp;
        Quaternion rr;
        RelativePose(c, rb->transform(), rp, rr);
        if (rp != p.relPosition || rr != p.relRotation) {
            p.relPosition = rp;
            p.relRotation = rr;
            MarkDirty(*p.body);
        }
        p.desc = d;
        SetLayer(p, layer);
        return;
    }
    bool moved = !d.SamePose(p.desc);
    p.desc = d;
    if (moved) PlaceOwnObject(p);
    if (layer != p.layer && p.object) {
        SetLayer(p, layer);
        dynamics.removeCollisionObject(p.object.get());
        dynamics.addCollisionObject(p.object.get(), kGroup, kMask);
    }
}

void SceneImpl::TakeOutOfWorld(BodyProxy& b) {
    if (!b.inWorld) return;
    // A body that entered the world shapeless (a shot's body, a moment before its collider
    // joins) has no pairs for Bullet to look for among the crowd's.
    if (b.inWorldShapeless)
        if (btBroadphaseProxy* handle = b.body->getBroadphaseHandle())
            PairCache::MarkPairsForgotten(handle);
    dynamics.removeRigidBody(b.body.get());
    b.inWorld = false;
}

void SceneImpl::MarkDirty(BodyProxy& b) {
    TakeOutOfWorld(b);
    b.body->setCollisionShape(&emptyShape);
    b.compound.reset();
    b.dirty = true;
    ListDirty(b);
}

void SceneImpl::ListDirty(BodyProxy& b) {
    if (b.listedDirty) return;
    b.listedDirty = true;
    dirtyBodies.push_back(&b);
}

void SceneImpl::RebuildDirtyBodies() {
    // Called at every collider's sign-in and sign-out: only the bodies marked since are looked
    // at, in sign-in order, not the crowd's.
    if (dirtyBodies.empty()) return;
    std::vector<BodyProxy*>& marked = rebuildScratch_;
    marked.swap(dirtyBodies);
    std::sort(marked.begin(), marked.end(),
              [](const BodyProxy* x, const BodyProxy* y) { return x->signIn < y->signIn; });
    for (BodyProxy* b : marked) b->listedDirty = false;
    for (BodyProxy* b : marked)
        if (b->dirty) RebuildBody(*b);
    marked.clear();
}

void SceneImpl::RebuildBody(BodyProxy& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    TakeOutOfWorld(b);
    b.compound.reset();

    // Children in id order, so the compound's layout does not depend on sign-in order.
    std::sort(b.children.begin(), b.children.end(),
              [](const ColliderProxy* x, const ColliderProxy* y) { return x->id < y->id; });
    btCollisionShape* shape = &emptyShape;
    b.offset = btTransform::getIdentity();
    float inner = 0;
    if (b.children.size() == 1) {
        // The collider's own shape, so the body's frame is the shape's: continuous collision
        // detection only works on convex bodies.
        ColliderProxy& only = *b.children[0];
        shape = only.shape->shape.get();
        b.offset = ToBt(only.relPosition, only.relRotation);
        inner = only.shape->innerRadius;
    } else if (!b.children.empty()) {
        b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.children.size()));
        inner = INFINITY;
        for (ColliderProxy* c : b.children) {
            b.compound->addChildShape(ToBt(c->relPosition, c->relRotation), c->shape->shape.get());
            inner = std::min(inner, c->shape->innerRadius);
        }
        shape = b.compound.get();
    }
    body.setCollisionShape(shape);

    b.kinematic = rb.isKinematic;
    b.layer = rb.gameObject().layer;
    b.mass = rb.mass;
    b.freezeRotation = rb.freezeRotation;
    b.continuous = rb.collisionDetectionMode == CollisionDetectionMode::Continuous;
    float mass = b.kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic) {
        if (b.children.empty())
            inertia = btVector3(1, 1, 1) * (mass * 0.1f);
        else
            shape->calculateLocalInertia(mass, inertia);
    }
    body.setMassProps(mass, inertia);  // sets the static flag for mass 0; replaced below
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body.setCollisionFlags(flags);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setFriction(kFriction);
    body.setAngularFactor(b.freezeRotation ? 0.0f : 1.0f);
    if (b.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
    if (!b.kinematic && b.continuous && b.children.size() == 1 && inner > 0) {
        body.setCcdMotionThreshold(inner * 0.5f);
        body.setCcdSweptSphereRadius(inner * 0.9f);
    } else {
        body.setCcdMotionThreshold(0);
        body.setCcdSweptSphereRadius(0);
    }
    btTransform pose = ObjectPose(rb) * b.offset;
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (b.kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.updateInertiaTensor();
    b.lastPosition = rb.transform().position();
    b.lastRotation = rb.transform().rotation();
    b.dirty = false;
    b.parked = b.kinematic && b.children.empty();
    if (b.parked) return;
    dynamics.addRigidBody(&body, kGroup, kMask);
    b.inWorldShapeless = b.children.empty();
    body.setGravity(rb.useGravity && !b.kinematic ? ToBt(system.gravity()) : btVector3(0, 0, 0));
    b.inWorld = true;
}

void SceneImpl::SyncBody(BodyProxy& b, float dt) {
    Rigidbody& rb = *b.rb;
    bool continuous = rb.collisionDetectionMode == CollisionDetectionMode::Continuous;
    const bool rebuild = b.dirty || rb.isKinematic != b.kinematic ||
                         rb.gameObject().layer != b.layer || rb.mass != b.mass ||
                         rb.freezeRotation != b.freezeRotation || continuous != b.continuous;
    if (rebuild) RebuildBody(b);
    btRigidBody& body = *b.body;
    Vector3 pos = rb.transform().position();
    Quaternion rot = rb.transform().rotation();
    if (b.kinematic) {
        // Bullet derives a kinematic body's velocity from its last two poses, so it pushes.
        Vector3 tp = dt > 0 && b.hasMovePosition ? b.movePosition : pos;
        Quaternion tr = dt > 0 && b.hasMoveRotation ? b.moveRotation : rot;
        // A pose that stays the same is not written again: Bullet sees the body unchanged, and
        // its bounds stand as they were (a standing squad's bodies are not looked at again).
        const btTransform pose = ToBt(tp, tr) * b.offset;
        const bool moved = !(body.getWorldTransform() == pose);
        if (moved) body.setWorldTransform(pose);
        if (b.inWorld && !syncingForStep && (moved || rebuild)) dynamics.updateSingleAabb(&body);
        return;
    }
    bool moveNow = dt > 0 && (b.hasMovePosition || b.hasMoveRotation);
    if (pos != b.lastPosition || rot != b.lastRotation || moveNow) {
        // Placed by hand (or MovePosition): teleport, keeping the velocity.
        Vector3 tp = dt > 0 && b.hasMovePosition ? b.movePosition : pos;
        Quaternion tr = dt > 0 && b.hasMoveRotation ? b.moveRotation : rot;
        btTransform pose = ToBt(tp, tr) * b.offset;
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        if (!syncingForStep) dynamics.updateSingleAabb(&body);
        b.lastPosition = pos;
        b.lastRotation = rot;
    }
    body.setGravity(rb.useGravity ? ToBt(system.gravity()) : btVector3(0, 0, 0));
    if (dt > 0) body.setDamping(BulletDamping(rb.drag, dt), BulletDamping(rb.angularDrag, dt));
}

void SceneImpl::RefreshPairs() {
    for (auto& p : colliders)
        if (p->object) {
            dynamics.removeCollisionObject(p->object.get());
            dynamics.addCollisionObject(p->object.get(), kGroup, kMask);
        }
    for (auto& b : bodies) MarkDirty(*b);
    RebuildDirtyBodies();
}

// ---------------------------------------------------------------- stepping

void SceneImpl::SyncAll(float dt) {
    syncingForStep = dt > 0;
    for (size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
    RebuildDirtyBodies();
    for (size_t i = 0; i < bodies.size(); ++i) SyncBody(*bodies[i], dt);
    syncingForStep = false;
    syncedFrame = world.time.frameCount;
    syncedFixedStep = world.time.fixedStepCount;
}

// No second sync runs until the frame or fixed step count changes or Simulate resets syncedFrame.
void SceneImpl::EnsureSynced() {
    if (syncedFrame != world.time.frameCount || syncedFixedStep != world.time.fixedStepCount)
        SyncAll(0);
}

void SceneImpl::WriteBack() {
    for (auto& bp : bodies) {
        BodyProxy& b = *bp;
        if (!b.inWorld && !b.parked) continue;
        Transform& t = b.rb->transform();
        if (!b.kinematic) {
            btTransform pose = b.body->getWorldTransform() * b.offset.inverse();
            t.SetPositionAndRotation(ToHs(pose.getOrigin()),
                                     glm::normalize(ToHs(pose.getRotation())));
        } else {
            if (b.hasMovePosition) t.SetPosition(b.movePosition);
            if (b.hasMoveRotation) t.SetRotation(b.moveRotation);
        }
        b.hasMovePosition = b.hasMoveRotation = false;
        b.lastPosition = t.position();
        b.lastRotation = t.rotation();
    }
}

void SceneImpl::Simulate(float dt) {
    if (!(dt > 0)) return;
    ++simulating;
    SyncAll(dt);
    for (auto& b : bodies) b->preStepVelocity = ToHs(b->body->getLinearVelocity());
    contacts.BeginStep();
    dynamics.stepSimulation(dt, 0, dt);
    WriteBack();
    syncedFrame = -1;  // bodies moved their transforms
    contacts.Report();
    --simulating;
}

// ---------------------------------------------------------------- lookups

ColliderProxy* SceneImpl::ProxyAt(const btCollisionObject* o, int childIndex) const {
    auto* base = o ? static_cast<ProxyBase*>(o->getUserPointer()) : nullptr;
    if (!base) return nullptr;
    if (base->kind == ProxyKind::Collider) return static_cast<ColliderProxy*>(base);
    auto* b = static_cast<BodyProxy*>(base);
    if (b->children.empty()) return nullptr;
    // A body with one collider uses that shape without a compound, so Bullet's index is not a
    // child index there and may be -1.
    if (childIndex < 0 || size_t(childIndex) >= b->children.size()) childIndex = 0;
    return b->children[childIndex];
}

ColliderTraits SceneImpl::Traits(const ColliderProxy& p) const {
    ColliderTraits t;
    t.layer = p.collider->gameObject().layer;
    t.trigger = p.trigger;
    t.dynamic = p.body && !p.body->kinematic;
    t.mover = p.attached != nullptr || p.controller != nullptr;
    t.rb = p.attached;
    return t;
}

bool SceneImpl::PairReportable(const ColliderTraits& ta, const ColliderTraits& tb,
                               bool& trigger) const {
    if (ta.rb && ta.rb == tb.rb) return false;
    if (!system.LayersCollide(ta.layer, tb.layer)) return false;
    trigger = ta.trigger || tb.trigger;
    // Triggers report when either side has a rigid body (kinematic too) or is a character
    // controller; solid contacts only when a side is moved by the solver.
    return trigger ? (ta.mover || tb.mover) : (ta.dynamic || tb.dynamic);
}

Vector3 SceneImpl::VelocityOf(const ColliderProxy& p) const {
    if (p.controller) return p.controller->velocity();
    // Gives the velocity from before the step, because solving contacts changes it. A collider
    // without a live body falls through to zero.
    if (p.attached)
        if (auto* b = static_cast<BodyProxy*>(p.attached->physicsHandle)) return b->preStepVelocity;
    return Vector3(0, 0, 0);
}

}  // namespace hs::physics_detail
