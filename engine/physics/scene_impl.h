#pragma once
// The Bullet side of one physics scene: a dynamics world and the proxies that tie colliders
// and rigid bodies to Bullet objects. Internal to the physics system.
//
// Each enabled collider has a ColliderProxy. A solid collider that moves with a rigid body is
// part of that body's shape (the body's btRigidBody uses the collider's own shape when it is the
// only one, so continuous collision detection works, or a compound of all of them); every other
// collider has a Bullet object of its own: static colliders, triggers (also those of a rigid
// body, which follow it) and character controllers (kinematic capsules).
#include <cstdint>
#include <memory>
#include <vector>

#include <LinearMath/btPoolAllocator.h>
#include <btBulletDynamicsCommon.h>

#include "engine/physics/contact_reporter.h"
#include "engine/physics/shape_builder.h"
#include "engine/physics/shape_desc.h"
#include "engine/physics/step_sweeps.h"

namespace hs {
class Collider;
class Component;
class CharacterController;
class Rigidbody;
class PhysicsSystem;
class World;
class Transform;
}  // namespace hs

namespace hs::physics_detail {

struct SceneImpl;
struct BodyProxy;

enum class ProxyKind { Collider, Body };

// Bullet objects' user pointer points at one of these.
struct ProxyBase {
    explicit ProxyBase(ProxyKind k) : kind(k) {}
    ProxyKind kind;
};

// What decides whether two colliders touch and report.
struct ColliderTraits {
    int layer = 0;
    bool trigger = false;
    bool dynamic = false;  // moved by the solver (part of a non-kinematic body)
    bool mover = false;    // has a rigid body or is a character controller
    const Rigidbody* rb = nullptr;
};

struct ColliderProxy : ProxyBase {
    ColliderProxy() : ProxyBase(ProxyKind::Collider) {}
    SceneImpl* scene = nullptr;
    Collider* collider = nullptr;
    CharacterController* controller = nullptr;  // set when the collider is one
    int id = 0;
    Rigidbody* attached = nullptr;  // the rigid body it moved with at the last sync
    // What `attached` was found from: the parent chain then. A rigid body signing in or out at
    // or above the collider marks the look-up stale.
    uint64_t parentChain = 0;
    bool attachedStale = true;
    uint64_t poseStamp = 0;      // of the transform when `attached` was last looked up
    Rigidbody* found = nullptr;  // what that look-up answered
    BodyProxy* body = nullptr;   // set while it is part of that body's shape
    ShapeDesc desc;              // as of the last sync
    bool hasShape = false;
    bool trigger = false;
    int layer = 0;
    int indexedLayer = -1;  // the layer whose members list holds it, and where
    size_t layerSlot = 0;
    // Whether anyone listens to its stays, its traits and whether it is gone (destroyed,
    // disabled or inactive), as the contact reporter last asked (at its passes `staysAskedAt`
    // and `traitsReadAt`): a crowd's collider is in dozens of overlapping pairs, and nothing
    // changes any of them while one step's pairs are compared.
    uint64_t staysAskedAt = 0, traitsReadAt = 0;
    bool hearsStays = false;
    bool gone = false;
    ColliderTraits traits;
    Vector3 relPosition{0, 0, 0};  // part of a body: pose in the body object's frame
    Quaternion relRotation{1, 0, 0, 0};
    std::unique_ptr<BuiltShape> shape;
    std::unique_ptr<btCollisionObject> object;  // its own Bullet object, when not part of a body

    // The Bullet object that carries it in the world: its own, or its rigid body's while the
    // body is in the world; none otherwise.
    btCollisionObject* Carrier() const;
};

struct BodyProxy : ProxyBase {
    BodyProxy() : ProxyBase(ProxyKind::Body) {}
    SceneImpl* scene = nullptr;
    Rigidbody* rb = nullptr;
    int id = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderProxy*> children;             // solid colliders making up its shape
    btTransform offset = btTransform::getIdentity();  // body frame within the object's frame
    bool inWorld = false;
    // Kinematic without solid colliders: it would only cost every step's bounds and pair
    // updates in Bullet's world (its triggers are objects of their own), so it stays out.
    bool parked = false;
    // In the world without solid colliders: the pair filter gave it no pairs at all.
    bool inWorldShapeless = false;
    bool dirty = true;         // shape or settings must be rebuilt before the next use
    bool listedDirty = false;  // in the scene's list of bodies to rebuild
    uint64_t signIn = 0;       // order of sign-in: rebuilds go in this order
    bool kinematic = false;
    int layer = 0;
    Vector3 lastPosition{0, 0, 0};  // the object's pose as last written or seen
    Quaternion lastRotation{1, 0, 0, 0};
    Vector3 preStepVelocity{0, 0, 0};
    // Settings the shape was built with.
    float mass = 0;
    bool freezeRotation = false;
    bool continuous = false;
    bool hasMovePosition = false, hasMoveRotation = false;
    Vector3 movePosition{0, 0, 0};
    Quaternion moveRotation{1, 0, 0, 0};
};

class PairFilter : public btOverlapFilterCallback {
  public:
    explicit PairFilter(SceneImpl& s) : scene_(s) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    SceneImpl& scene_;
};

// Bullet's pair cache, except that removing a Bullet object whose pairs are already gone skips
// Bullet's two scans of every pair (each removal would otherwise cost the whole crowd's pairs).
class PairCache : public btHashedOverlappingPairCache {
  public:
    // Drops, in one pass, every pair of the proxies flagged with MarkPairsForgotten.
    void ForgetMarkedPairs(btDispatcher* dispatcher);
    // Flags a proxy whose object is about to be removed. A proxy made later never carries the
    // flag, even at the same address.
    static void MarkPairsForgotten(btBroadphaseProxy* proxy);
    static bool PairsForgotten(const btBroadphaseProxy* proxy);

    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* proxy0,
                                         btBroadphaseProxy* proxy1) override;
    void cleanProxyFromPairs(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* proxy,
                                               btDispatcher* dispatcher) override;
    // Every pair that goes passes here first: a trigger touch it carried is handed to the
    // contact reporter.
    void cleanOverlappingPair(btBroadphasePair& pair, btDispatcher* dispatcher) override;
};

// Bullet's dispatcher, except that when its pools of contact manifolds and pair algorithms are
// used up it adds pools of its own rather than taking each one from the heap: a crowd keeps tens
// of thousands of pairs, and those beginning and ending at every step then allocate nothing.
// The pools made are kept for the scene's life.
class PooledDispatcher : public btCollisionDispatcher {
  public:
    explicit PooledDispatcher(btCollisionConfiguration* config);
    ~PooledDispatcher() override;

    btPersistentManifold* getNewManifold(const btCollisionObject* b0,
                                         const btCollisionObject* b1) override;
    void releaseManifold(btPersistentManifold* manifold) override;
    void* allocateCollisionAlgorithm(int size) override;
    void freeCollisionAlgorithm(void* ptr) override;

  private:
    // A pool with room among Bullet's own and `extra` (a new one, twice the last, when all are
    // full), and the one that holds `ptr` (none for memory Bullet took from the heap).
    static btPoolAllocator* WithRoom(btPoolAllocator* own,
                                     std::vector<std::unique_ptr<btPoolAllocator>>& extra);
    static btPoolAllocator* Holding(btPoolAllocator* own,
                                    const std::vector<std::unique_ptr<btPoolAllocator>>& extra,
                                    void* ptr);

    btPoolAllocator* ownManifolds_;
    btPoolAllocator* ownAlgorithms_;
    std::vector<std::unique_ptr<btPoolAllocator>> manifolds_, algorithms_;
};

struct SceneImpl {
    SceneImpl(PhysicsSystem& system, World& world, int sceneId);
    ~SceneImpl();

    PhysicsSystem& system;
    World& world;
    int sceneId;

    // Declared before the Bullet world so they outlive it.
    PairFilter filter;
    btEmptyShape emptyShape;
    btDefaultCollisionConfiguration config;
    PooledDispatcher dispatcher;
    PairCache pairCache;
    SweepBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    SweepingDynamicsWorld dynamics;
    ContactReporter contacts;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;  // in sign-in order
    // The colliders of each layer as of their last sync, in no order: a query on a few
    // layers (a soldier's obstacles) looks at their members instead of the whole scene.
    std::vector<ColliderProxy*> layerMembers[32];
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<BodyProxy*> dirtyBodies;  // marked dirty since the last rebuild, in no order
    uint64_t nextSignIn = 0;
    long long syncedFrame = -1, syncedFixedStep = -1;
    std::vector<const btDbvtNode*> rayStack;  // reused by every ray cast, so casts do not allocate
    bool syncingForStep = false;  // SyncAll right before a step: Bullet refreshes active bounds
    int simulating = 0;

    // Membership
    ColliderProxy* AddCollider(Collider& c);
    void RemoveCollider(ColliderProxy& p);
    BodyProxy* AddBody(Rigidbody& rb);
    void RemoveBody(BodyProxy& b);
    // Re-reads a collider: its rigid body, trigger flag, layer, shape and pose.
    void SyncCollider(ColliderProxy& p);
    void SetLayer(ColliderProxy& p, int layer);
    void RebuildDirtyBodies();
    void ListDirty(BodyProxy& b);
    // Removes and re-adds every object so the broadphase re-filters its pairs.
    void RefreshPairs();
    // At the end of the frame, before marked objects go: the pairs of all their colliders and
    // bodies are dropped at once, so their removals one by one stay cheap. Nothing a query sees
    // changes, and no step runs before they are removed.
    void ForgetPairsOfDoomed();

    // Stepping
    void SyncAll(float dt);
    void EnsureSynced();
    void Simulate(float dt);

    // Lookups
    ColliderProxy* ProxyAt(const btCollisionObject* o, int childIndex) const;
    ColliderTraits Traits(const ColliderProxy& p) const;
    // Whether a pair of colliders with these traits reports, and whether as triggers.
    bool PairReportable(const ColliderTraits& a, const ColliderTraits& b, bool& trigger) const;
    Vector3 VelocityOf(const ColliderProxy& p) const;
    // Collider::attachedRigidbody, answered from the last look-up while nothing it depends on
    // (the parents, the rigid bodies signed in) has changed since.
    Rigidbody* AttachedRigidbody(const ColliderProxy& p) const;
    bool LayerInMask(int layer, int mask) const {
        return layer >= 0 && layer < 32 && ((mask >> layer) & 1);
    }

    // Character controllers
    void PlaceOwnObject(ColliderProxy& p);

  private:
    // The collider's rigid body, looked up again only when its parents or the bodies changed.
    Rigidbody* FindAttached(ColliderProxy& p);
    void DestroyOwnObject(ColliderProxy& p);
    void CreateOwnObject(ColliderProxy& p);
    void TakeOutOfWorld(BodyProxy& b);
    void MarkDirty(BodyProxy& b);
    void RebuildBody(BodyProxy& b);
    void SyncBody(BodyProxy& b, float dt);
    void WriteBack();

    std::vector<ColliderProxy*> scratch_;     // reused by RemoveBody, so removals do not allocate
    std::vector<BodyProxy*> rebuildScratch_;  // reused by RebuildDirtyBodies
};

// A component, or its object, marked for destruction at the end of the frame.
bool Doomed(const Component& c);

// Pose of a collider's shape centre in the frame of the rigid body's object (position scaled by
// the object's scale), read from the local transforms in between.
void RelativePose(const Collider& c, const Transform& bodyTransform, Vector3& pos, Quaternion& rot);

}  // namespace hs::physics_detail
