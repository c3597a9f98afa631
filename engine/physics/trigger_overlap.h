#pragma once
// Overlap tests of trigger pairs. Internal to the physics system.
//
// A crowd keeps thousands of such pairs: each soldier's trigger sphere around its squad-mates'
// capsules and spheres, and the shots flying through them. They only feed the trigger reports,
// which ask whether the two shapes overlap, not where or how deep (the solver never reads a
// trigger's contacts), so spheres and capsules are tested here directly instead of by Bullet's
// contact algorithms and manifolds.
#include <btBulletDynamicsCommon.h>

namespace hs::physics_detail {

// Tests the pair when it qualifies (a trigger on a side, both sides a sphere or a capsule that
// is the whole shape of its object) and tells the scene's contact reporter of an overlap.
// Answers false, having done nothing, when the pair is left to Bullet.
bool TestTriggerPair(btBroadphasePair& pair, btCollisionDispatcher& dispatcher);

}  // namespace hs::physics_detail
