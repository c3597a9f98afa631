#pragma once
// What every leader (the player soldiers and the enemy soldier) does with its ally list: who is
// listed, who leaves, where the next recruit stands, and how the squad is sent against a
// target's own squad.
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collision.h"
#include "shooter/blast_target.h"

namespace hs::squad {

// Whether an entry of `allies` has `g` as its AllieObject (by object identity).
bool IsListed(const std::vector<AllieSoldierInfo>& allies, const GameObject* g);
// Drops every entry whose AllieObject is `g`; a soldier that is not listed changes nothing.
void Remove(std::vector<AllieSoldierInfo>& allies, const GameObject* g);

// The formation slot of a leader's next recruit: `point` in the leader's local space plus
// (cos a, 0, sin a) * radius with a = 36 degrees per ally already listed, so ten recruits fill
// a circle and the eleventh starts it again.
Vector3 NextSlot(const Transform& leader, const std::vector<AllieSoldierInfo>& allies,
                 const Vector3& point, float radius);

// Sends `own` allies against a target. When the target has no allies of its own, every own
// ally attacks the target itself (transform `t`, combatant `c`); otherwise each target ally i
// gets own ally i mod |own|, so own allies are handed out in turn and a later order replaces an
// earlier one.
void ShareOut(std::vector<AllieSoldierInfo>& own, const std::vector<AllieSoldierInfo>& theirs,
              Transform* t, IBlastTarget* c);

// Turns `model` to look at `target`, then keeps only the yaw of that rotation.
void FaceYawOnly(Transform& model, const Transform& target);

// The shooter's muzzle ray: the first collider along `direction` from `origin` on the default
// raycast layers (no length limit); false when nothing is hit.
bool FirstOnLine(World& world, const Vector3& origin, const Vector3& direction, RaycastHit& hit);

}  // namespace hs::squad
