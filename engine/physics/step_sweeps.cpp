#include "engine/physics/step_sweeps.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hs::physics_detail {

namespace {

constexpr float kCellSize = 4;         // a little over a crowd's spacing
constexpr int kMostCellsAcross = 256;  // a wider scene gets wider cells
constexpr float kLargeSpan = 24;       // boxes wider than this on x or z are not bucketed
constexpr int kMostCellsSwept = 64;    // a longer sweep walks the trees
// Widens a sweep's cell range against rounding: a box the ray test meets is always in range.
constexpr float kRangeSlack = 0.01f;

// Makes room for n elements, growing by at least half again: the grid's lists follow a crowd and
// its shots, and growing them to the exact size would allocate at every step they grow.
template <class T>
void Room(std::vector<T>& v, size_t n) {
    if (v.capacity() < n) v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
}

// The cell of `count` along an axis that an offset from the grid's edge falls in; offsets
// outside the grid (and a NaN) clamp to its edge cells before any conversion.
int CellAlong(float offset, float inverseCell, int count) {
    const float at = offset * inverseCell;
    if (!(at > 0)) return 0;
    if (at >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<int>(at);
}

}  // namespace

int SweepGrid::Column(float x) const {
    return CellAlong(x - originX_, inverseCell_, columns_);
}

int SweepGrid::Row(float z) const {
    return CellAlong(z - originZ_, inverseCell_, rows_);
}

void SweepGrid::Build(const btCollisionObjectArray& objects) {
    boxes_.clear();
    large_.clear();
    float lowX = std::numeric_limits<float>::max(), lowZ = lowX;
    float highX = -lowX, highZ = -lowX;
    for (int i = 0; i < objects.size(); ++i) {
        // A step's sweeps only look for what stops a body: Bullet's callback turns away every
        // object without a contact response (a trigger) once it is met, so it is left out.
        if (!objects[i]->hasContactResponse()) continue;
        btBroadphaseProxy* handle = objects[i]->getBroadphaseHandle();
        const auto* proxy = static_cast<const btDbvtProxy*>(handle);
        if (!proxy || !proxy->leaf) continue;
        const btVector3& mn = proxy->leaf->volume.Mins();
        const btVector3& mx = proxy->leaf->volume.Maxs();
        Box& box = boxes_.emplace_back();
        box = {{mn.x(), mn.y(), mn.z()}, {mx.x(), mx.y(), mx.z()}, handle};
        // Boxes of no finite size (or a huge one) are met by testing them at every sweep.
        if (!(mx.x() - mn.x() <= kLargeSpan && mx.z() - mn.z() <= kLargeSpan)) {
            box.large = true;
            large_.push_back(static_cast<uint32_t>(boxes_.size() - 1));
            continue;
        }
        lowX = std::min(lowX, mn.x());
        lowZ = std::min(lowZ, mn.z());
        highX = std::max(highX, mx.x());
        highZ = std::max(highZ, mx.z());
    }
    Room(seenAt_, boxes_.size());
    seenAt_.assign(boxes_.size(), 0);
    sweepCount_ = 0;
    columns_ = rows_ = 0;
    if (lowX > highX) return;  // nothing to bucket
    const float span = std::max(highX - lowX, highZ - lowZ);
    const float cell = std::max(kCellSize, span / static_cast<float>(kMostCellsAcross - 1));
    inverseCell_ = 1 / cell;
    originX_ = lowX;
    originZ_ = lowZ;
    columns_ = CellAlong(highX - lowX, inverseCell_, kMostCellsAcross) + 1;
    rows_ = CellAlong(highZ - lowZ, inverseCell_, kMostCellsAcross) + 1;

    // A counting sort into the cells: count each cell's boxes, turn the counts into each
    // cell's end, then place every box by counting its cells' ends back down to their starts.
    // The boxes go from the last one down, so each cell keeps them in the objects' order.
    Room(cellStart_, static_cast<size_t>(columns_) * rows_ + 1);
    cellStart_.assign(static_cast<size_t>(columns_) * rows_ + 1, 0);
    for (Box& b : boxes_) {
        if (b.large) continue;
        b.x0 = static_cast<uint16_t>(Column(b.min[0]));
        b.x1 = static_cast<uint16_t>(Column(b.max[0]));
        b.z0 = static_cast<uint16_t>(Row(b.min[2]));
        b.z1 = static_cast<uint16_t>(Row(b.max[2]));
        for (int z = b.z0; z <= b.z1; ++z)
            for (int x = b.x0; x <= b.x1; ++x) ++cellStart_[static_cast<size_t>(z) * columns_ + x];
    }
    for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
    Room(cellItems_, cellStart_.back());
    cellItems_.resize(cellStart_.back());
    for (uint32_t i = static_cast<uint32_t>(boxes_.size()); i-- > 0;) {
        const Box& b = boxes_[i];
        if (b.large) continue;
        for (int z = b.z0; z <= b.z1; ++z)
            for (int x = b.x0; x <= b.x1; ++x)
                cellItems_[--cellStart_[static_cast<size_t>(z) * columns_ + x]] = i;
    }
}

void SweepGrid::Visit(uint32_t index, const btVector3& from, const btVector3& shapeMin,
                      const btVector3& shapeMax, btBroadphaseRayCallback& callback) {
    if (seenAt_[index] == sweepCount_) return;
    seenAt_[index] = sweepCount_;
    const Box& b = boxes_[index];
    // The trees' own test of a node against a sweep.
    const btVector3 bounds[2] = {btVector3(b.min[0], b.min[1], b.min[2]) - shapeMax,
                                 btVector3(b.max[0], b.max[1], b.max[2]) - shapeMin};
    btScalar tmin = 1;
    if (btRayAabb2(from, callback.m_rayDirectionInverse, callback.m_signs, bounds, tmin, 0,
                   callback.m_lambda_max))
        callback.process(b.proxy);
}

bool SweepGrid::Sweep(const btVector3& from, const btVector3& to, const btVector3& shapeMin,
                      const btVector3& shapeMax, btBroadphaseRayCallback& callback) {
    float min[3], max[3];
    for (int axis = 0; axis < 3; ++axis) {
        min[axis] = std::min(from[axis], to[axis]) + shapeMin[axis] - kRangeSlack;
        max[axis] = std::max(from[axis], to[axis]) + shapeMax[axis] + kRangeSlack;
        if (!std::isfinite(min[axis]) || !std::isfinite(max[axis])) return false;
    }
    int x0 = 0, x1 = -1, z0 = 0, z1 = -1;
    if (columns_ > 0) {
        x0 = Column(min[0]);
        x1 = Column(max[0]);
        z0 = Row(min[2]);
        z1 = Row(max[2]);
        if ((x1 - x0 + 1) * (z1 - z0 + 1) > kMostCellsSwept) return false;
    }
    if (++sweepCount_ == 0) {  // the stamps wrapped: start them afresh
        std::fill(seenAt_.begin(), seenAt_.end(), 0);
        sweepCount_ = 1;
    }
    for (uint32_t i : large_) Visit(i, from, shapeMin, shapeMax, callback);
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x) {
            const size_t c = static_cast<size_t>(z) * columns_ + x;
            for (uint32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k)
                Visit(cellItems_[k], from, shapeMin, shapeMax, callback);
        }
    return true;
}

void SweepBroadphase::BeginStepSweeps(const btCollisionObjectArray& objects) {
    objects_ = &objects;
    gridBuilt_ = false;
}

void SweepBroadphase::rayTest(const btVector3& rayFrom, const btVector3& rayTo,
                              btBroadphaseRayCallback& rayCallback, const btVector3& aabbMin,
                              const btVector3& aabbMax) {
    if (objects_) {
        // Built at the phase's first sweep: a step without fast bodies builds nothing.
        if (!gridBuilt_) {
            grid_.Build(*objects_);
            gridBuilt_ = true;
        }
        if (grid_.Sweep(rayFrom, rayTo, aabbMin, aabbMax, rayCallback)) return;
    }
    btDbvtBroadphase::rayTest(rayFrom, rayTo, rayCallback, aabbMin, aabbMax);
}

void SweepingDynamicsWorld::createPredictiveContacts(btScalar timeStep) {
    // As Bullet's own, except that the last step's list of predictive manifolds is emptied in
    // place: Bullet frees it, and a battle's shots then allocate it again at every step.
    for (int i = 0; i < m_predictiveManifolds.size(); ++i)
        m_dispatcher1->releaseManifold(m_predictiveManifolds[i]);
    m_predictiveManifolds.resize(0);
    sweeps_.BeginStepSweeps(getCollisionObjectArray());
    if (m_nonStaticRigidBodies.size() > 0)
        createPredictiveContactsInternal(&m_nonStaticRigidBodies[0], m_nonStaticRigidBodies.size(),
                                         timeStep);
    sweeps_.EndStepSweeps();
}

void SweepingDynamicsWorld::integrateTransforms(btScalar timeStep) {
    sweeps_.BeginStepSweeps(getCollisionObjectArray());
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    sweeps_.EndStepSweeps();
}

}  // namespace hs::physics_detail
