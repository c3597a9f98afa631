#pragma once
// Overlap tests of trigger pairs. Internal to the physics system.
//
// A crowd keeps thousands of such pairs: each soldier's trigger sphere around its squad-mates'
// capsules and spheres, the ground and walls it stands by, and the shots flying through it.
// They only feed the trigger reports, which ask whether the two shapes overlap, not where or how
// deep (the solver never reads a trigger's contacts), so spheres, capsules and a sphere against
// a box are tested here directly instead of by Bullet's contact algorithms and manifolds.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace hs::physics_detail {

// What a pair keeps of its last test, in Bullet's spare pointer of the pair.
inline uint64_t Kept(const btBroadphasePair& pair) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pair.m_internalInfo1));
}
inline void Keep(btBroadphasePair& pair, uint64_t value) {
    pair.m_internalInfo1 = reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

// The two objects' Bullet revisions (bumped by every new pose, shape or material), marked so
// that no pair ever tested reads as zero, the value of a pair never tested. Bits 60 to 62 are
// always clear, for the callers' own marks.
inline uint64_t PairStamp(const btCollisionObject& a, const btCollisionObject& b) {
    return (uint64_t{1} << 63) |
           (uint64_t{static_cast<uint32_t>(a.getUpdateRevisionInternal()) & 0x0fffffffu} << 32) |
           static_cast<uint32_t>(b.getUpdateRevisionInternal());
}

// Tests the pair when it qualifies (a trigger on a side, both sides a sphere or a capsule, or a
// sphere and a box, each the whole shape of its object) and tells the scene's contact reporter
// what it found. Answers false when the pair is left to Bullet. `stillStamp` is the objects'
// PairStamp when the solver moves neither of them, else 0.
//
// Such a pair remembers whether the reporter counts it as touching: the reporter hears only of
// its changes (and of its stays, for those who listen), not of every overlap at every step.
bool TestTriggerPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                     uint64_t stillStamp);

// The pair is about to leave Bullet's cache (its objects moved apart, or one is being removed
// or re-added): when the reporter counts it as touching, it is told, so that the touch carries
// on if the two are found overlapping again by the next step, and ends otherwise. `forgotten`
// says a side's object is on its way out: a touch of a collider being destroyed ends without a
// word.
void ReleaseTriggerPair(btBroadphasePair& pair, bool forgotten);

}  // namespace hs::physics_detail
