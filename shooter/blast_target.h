#pragma once
// The combatant contract every soldier implements (the player soldiers, the enemy soldier,
// the allied soldier), so shots, allies and trigger forwarders reach any soldier the same
// way; and the record a leader keeps for each soldier it has recruited.
#include <vector>

#include "engine/engine.h"
#include "engine/render/material.h"

namespace hs {

class Collider;
class AllieSoldier;  // the allied soldier component

// One recruited soldier in its leader's ally list; the list never holds two entries for the
// same AllieObject.
struct AllieSoldierInfo {
    Ref<GameObject> Position;       // the leader's object: its transform is the leader's own
    Ref<GameObject> AllieObject;    // the recruit's object, the identity of the entry
    Ref<AllieSoldier> SoldierInfo;  // the recruit's component

    Transform* PositionTransform() const { return Position ? &Position->transform() : nullptr; }
};

class IBlastTarget {
  public:
    virtual ~IBlastTarget() = default;

    // Engage a target given in up to three forms; each soldier reads the forms it needs.
    virtual void Attack(Collider* other = nullptr, Transform* t = nullptr,
                        IBlastTarget* target = nullptr) = 0;
    // One hit fired by `Hitter` (the shooter's object); a dead soldier ignores it.
    virtual void TakeHit(GameObject* Hitter = nullptr) = 0;
    // True from the soldier's death on, never false again.
    virtual bool IsDead() const = 0;
    virtual bool IsUnderAttack() const = 0;
    virtual bool IsInAttackMode() const = 0;
    // One of this leader's soldiers died: drop every entry whose AllieObject is `g`.
    virtual void GoodByeReceived(GameObject* g) = 0;
    // The leader's live ally list itself, not a copy.
    virtual std::vector<AllieSoldierInfo>& GetAllies() = 0;
    // The leader of a joined allied soldier; none for everyone else.
    virtual GameObject* GetParent() const = 0;
    virtual GameObject* GetSelfSceneObject() const = 0;
    virtual GameObject* GetAttackTarget() const = 0;
    // A trigger contact a child collider received on the soldier's behalf: handled exactly as
    // the soldier's own trigger-enter contact.
    virtual void TransferTriggerEvent(Collider& other) = 0;
    // What the soldier is turning to face while its look routine runs; none otherwise.
    virtual Transform* LookingAtSomething() const = 0;
    // The soldier's model materials (the list itself).
    virtual std::vector<Material>& GetMaterials() = 0;
    // The side's colour: MainMaterialOf(the model materials).
    virtual const Material* GetMainMaterial() const = 0;
    virtual bool IsFiring() const = 0;
};

// The first material whose name, in any letter case, does not contain "white"; none when
// the list is empty or every name contains it. Points into `materials`.
const Material* MainMaterialOf(const std::vector<Material>& materials);

}  // namespace hs
