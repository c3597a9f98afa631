#pragma once
// A soldier that can join a leader. It starts free (tag "Allie" one second after its start)
// and joins the first combatant that recruits it (MakeAllie): it takes the leader's colours
// and the tag "Partner", keeps one leader-local unit from the leader, mirrors the leader's
// animator, turns where the leader aims and fires while the leader fires, as long as it has an
// enemy assigned. It dies by damage or together with its leader.
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "shooter/blast_target.h"

namespace hs {

class Animator;
class NavMeshAgent;
class SkinnedMeshRenderer;

class AllieSoldier : public Component, public IBlastTarget {
  public:
    Ref<GameObject> FirePos;  // muzzle: shots start here and fly along its forward axis
    Ref<SkinnedMeshRenderer> smr;
    Ref<GameObject> Parent;                   // the leader; none while free
    Ref<IBlastTarget> ParentInstinct;         // the leader's combatant component
    std::optional<Vector3> AssignedPosition;  // the formation slot; once set, it follows
    Ref<Animator> _parentAnims;               // the leader's animator, mirrored every frame
    bool Dead = false;
    bool UnderAttack = false;
    float Health = 30;
    bool InAttackMode = false;
    std::vector<Material> ModelMaterials;   // the leader's materials, taken on joining
    Ref<IBlastTarget> ParentEnemyInstinct;  // the enemy the leader assigned
    Ref<IBlastTarget> SelfEnemyInstinct;    // the enemy the soldier chose itself
    RoutineHandle BlinkingEngine;
    Ref<GameObject> ParentsAssignedTarget;
    Ref<GameObject> SelfAssignedEnemy;
    float firePower = 0;  // seconds between two shots
    int DamageByHit = 0;
    Ref<Animator> _animsController;
    Ref<NavMeshAgent> _nma;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Recruitment by the leader `g`; `pos` is the formation slot (its x and z are kept).
    void MakeAllie(GameObject* g, Vector3 pos, Animator* anims);
    void CopyParentActions();
    // The leader was hit by `t`: an idle soldier turns on the shooter.
    void DefendParent(Transform* t);
    void DieWithParent();
    // An enemy stopped attacking this soldier.
    void EndThreat();
    // True while the soldier has no (live) leader.
    bool IsSingle() const;
    void SacrificeHealthForParent();

    // The enemy held: the leader's assignment when one was made (even if that enemy has been
    // destroyed since), else the soldier's own choice. None when nothing is held or the held
    // enemy no longer exists.
    IBlastTarget* enemy() const;
    // Whether an enemy is held at all, destroyed or not.
    bool HoldsEnemy() const;
    // The target object: the leader's assignment when one was made, else the soldier's own.
    const Ref<GameObject>& AttackTarget() const;

    // IBlastTarget
    void Attack(Collider* other = nullptr, Transform* t = nullptr,
                IBlastTarget* target = nullptr) override;
    void TakeHit(GameObject* Hitter = nullptr) override;
    bool IsDead() const override { return Dead; }
    bool IsUnderAttack() const override { return UnderAttack; }
    bool IsInAttackMode() const override;
    void GoodByeReceived(GameObject* g) override;  // an allied soldier leads nobody
    std::vector<AllieSoldierInfo>& GetAllies() override;
    GameObject* GetParent() const override { return Parent.get(); }
    GameObject* GetSelfSceneObject() const override { return &gameObject(); }
    GameObject* GetAttackTarget() const override;
    void TransferTriggerEvent(Collider& other) override { OnTriggerEnter(other); }
    Transform* LookingAtSomething() const override { return nullptr; }
    std::vector<Material>& GetMaterials() override { return ModelMaterials; }
    const Material* GetMainMaterial() const override { return MainMaterialOf(ModelMaterials); }
    bool IsFiring() const override { return false; }

  private:
    Routine BreathingSpace();
    Routine FireBullets();
    Routine ShowHitEffect();
    void DamageEffect();
    bool ClearShot(Vector3 origin, Vector3 direction) const;
    // The soldier's own animator, agent and model renderer, found on start or at the first
    // call that needs them (a soldier can be recruited before its first frame).
    void FindOwnParts();
    // The held enemy is dead, or gone altogether.
    bool EnemyDown() const;
    void TakeLeaderRotation();
    void SpawnEffect(const Template& effect, Vector3 at, Transform* parent = nullptr);

    std::vector<AllieSoldierInfo> noSquad_;  // what a soldier without a leader answers
    // Colours saved by a hit (given back at death) and by the hit flash; kept for their
    // capacity, so a hit allocates nothing after the first.
    std::vector<Color> savedColors_, flashColors_;
};

}  // namespace hs
