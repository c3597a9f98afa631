#pragma once
// The sweeps of fast bodies inside a step, answered from a flat grid. Internal to the physics
// system.
//
// Every fast body (a shot) sweeps its sphere along its motion twice in each step: once for its
// predictive contacts and once when its motion is clamped. A crowd's battle makes hundreds of
// such sweeps a step, and walking Bullet's two broadphase trees for each one costs more than
// everything the sweeps then test. No broadphase box changes while either phase runs, so at
// its start the boxes are copied into a grid over the ground plane and the phase's sweeps look
// there. A sweep meets exactly the boxes the trees would give it (the same test on the same
// boxes), less those of triggers, which Bullet's sweeps turn away; only the order in which it
// meets them differs, which matters only to two hits at the very same fraction of the motion
// (two soldiers standing in the same spot).
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace hs::physics_detail {

// Broadphase boxes bucketed by the cells of the ground plane (x, z) they cover.
class SweepGrid {
  public:
    // Copies the boxes of the objects' broadphase proxies as they stand now.
    void Build(const btCollisionObjectArray& objects);
    // Calls back every box the swept box (the ray from `from` to `to`, widened by the cast
    // shape's box) meets, by Bullet's own ray-box test. Answers false, having called nothing,
    // when the sweep covers too many cells to be worth it here.
    bool Sweep(const btVector3& from, const btVector3& to, const btVector3& shapeMin,
               const btVector3& shapeMax, btBroadphaseRayCallback& callback);

  private:
    struct Box {
        float min[3], max[3];
        btBroadphaseProxy* proxy;
        bool large = false;                       // not bucketed
        uint16_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;  // the cells it covers
    };
    int Column(float x) const;
    int Row(float z) const;
    void Visit(uint32_t index, const btVector3& from, const btVector3& shapeMin,
               const btVector3& shapeMax, btBroadphaseRayCallback& callback);

    std::vector<Box> boxes_;
    std::vector<uint32_t> large_;      // boxes over too many cells: met by every sweep's test
    std::vector<uint32_t> cellStart_;  // cell c holds cellItems_[cellStart_[c] .. [c + 1])
    std::vector<uint32_t> cellItems_;
    std::vector<uint32_t> seenAt_;  // per box: the sweep that last met it
    uint32_t sweepCount_ = 0;
    float originX_ = 0, originZ_ = 0, inverseCell_ = 1;
    int columns_ = 0, rows_ = 0;
};

// Bullet's tree broadphase whose ray tests, while a step's sweeps are under way, come from the
// grid. Every other ray test (queries between steps) walks the trees as before.
class SweepBroadphase : public btDbvtBroadphase {
  public:
    using btDbvtBroadphase::btDbvtBroadphase;

    // Between these, sweeps come from a grid of the objects' boxes as they stand then.
    void BeginStepSweeps(const btCollisionObjectArray& objects);
    void EndStepSweeps() { objects_ = nullptr; }

    void rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                 btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                 const btVector3& aabbMax) override;

  private:
    SweepGrid grid_;
    const btCollisionObjectArray* objects_ = nullptr;  // set while a phase sweeps
    bool gridBuilt_ = false;
};

// The dynamics world that opens the grid for its two sweeping phases (and keeps its list of
// predictive contacts from one step to the next).
class SweepingDynamicsWorld : public btDiscreteDynamicsWorld {
  public:
    SweepingDynamicsWorld(btDispatcher* dispatcher, SweepBroadphase* broadphase,
                          btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), sweeps_(*broadphase) {}

  protected:
    void createPredictiveContacts(btScalar timeStep) override;
    void integrateTransforms(btScalar timeStep) override;

  private:
    SweepBroadphase& sweeps_;
};

}  // namespace hs::physics_detail
