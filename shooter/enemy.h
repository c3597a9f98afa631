#pragma once
// The enemy soldier. It wanders around its post, chases what walks into its detection zone,
// attacks what its sight cone shows it (sending its own allied soldiers against the target
// and the target's squad), fires back when hit, recruits free soldiers that touch it into a
// ring around itself, and at its death takes its recruits with it and leaves a free soldier
// or a pickable behind.
#include <vector>

#include "engine/engine.h"
#include "engine/physics/collision.h"
#include "shooter/blast_target.h"

namespace hs {

class Animator;
class Image;
class NavMeshAgent;
class SkinnedMeshRenderer;

class Enemy : public Component, public IBlastTarget {
  public:
    // Muzzle: shots start at its position and fly along its forward axis; its right axis
    // gives the sideways offset of the inaccurate shots at a moving player.
    Ref<GameObject> FirePoint;
    float wanderRadius = 10;  // radius of the random wander destinations
    float wanderTimer = 5;    // seconds between two wander destinations
    Ref<Image> HealthBar;     // its parent is the part turned towards the camera
    Ref<NavMeshAgent> agent;
    float timer = 0;  // wander clock: seconds since the last wander destination
    std::vector<Material> ModelMaterials;  // the model's materials without outline materials
    bool invincible = false;               // hits cost no health
    bool firing = false;  // the current engagement has launched a shot; cleared when it ends
    Ref<Animator> AnimController;
    RoutineHandle FiringEngine;
    RoutineHandle ChaseEngine;
    RoutineHandle LookEngine;
    RoutineHandle BlinkingEngine;  // the hit flash
    float currentHealth = 100;
    std::vector<AllieSoldierInfo> Allies;  // recruits, in recruitment order

    bool isInAttackMode() const { return isInAttackMode_; }
    bool isInChaseMode() const { return isInChaseMode_; }
    bool isUnderAttack() const { return isUnderAttack_; }
    bool isDead() const { return isDead_; }

  private:
    friend struct EnemyReflection;  // the reflection table writes the flags
    bool isInAttackMode_ = false;
    bool isInChaseMode_ = false;
    bool isUnderAttack_ = false;
    bool isDead_ = false;

  public:
    Ref<GameObject> AttackTarget;  // what is being chased or attacked
    Ref<SkinnedMeshRenderer> smr;
    float firePower = 0;  // seconds between two shots, drawn on start
    int DamageByHit = 0;  // health lost per hit taken, drawn on start

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;

    // A point on the navigation mesh near a random point within `dist` of `origin`, on the
    // areas of `layermask`; the agent's current destination when no such point exists.
    Vector3 RandomNavSphere(Vector3 origin, float dist, int layermask);
    // Starts chasing `g` for a whole number of seconds from 1 to 9.
    void Chase(Transform* g);
    // The soldier `g` joined this enemy: it is not chased any more.
    void StopChasingMe(GameObject* g);
    // Engages the combatant `t` together with this enemy's allies.
    void AttackOnAttackable(Transform* t);
    // Stops attacking and lets the target go from its under-attack state.
    void EndAttack();
    // The formation slot of the next recruit: slot k of ten on a circle of `radius` around
    // `point`, in this soldier's local space. `num` is not used.
    Vector3 CreateEnemiesAroundPoint(int num, Vector3 point, float radius);

    // IBlastTarget
    void Attack(Collider* other = nullptr, Transform* t = nullptr,
                IBlastTarget* target = nullptr) override;
    void TakeHit(GameObject* Hitter = nullptr) override;
    bool IsDead() const override { return isDead_; }
    bool IsUnderAttack() const override { return isUnderAttack_; }
    bool IsInAttackMode() const override { return isInAttackMode_; }
    void GoodByeReceived(GameObject* g) override;
    std::vector<AllieSoldierInfo>& GetAllies() override { return Allies; }
    GameObject* GetParent() const override { return nullptr; }
    GameObject* GetSelfSceneObject() const override { return &gameObject(); }
    GameObject* GetAttackTarget() const override { return AttackTarget.get(); }
    void TransferTriggerEvent(Collider& other) override;
    Transform* LookingAtSomething() const override;
    std::vector<Material>& GetMaterials() override { return ModelMaterials; }
    const Material* GetMainMaterial() const override { return MainMaterialOf(ModelMaterials); }
    bool IsFiring() const override;

  private:
    Routine FireBullets();
    Routine ChaseAttackerForAWhile(float chaseTime);
    Routine LookAtTarget();
    bool ClearShot(Vector3 origin, Vector3 direction);
    void DamageEffect();
    // The recruiting rule of a contact; `stay` is the every-mode, uncapped variant.
    void Recruit(Collider& other, bool stay);
    void Die();

    std::vector<Color> savedColors_;  // colours saved by a hit, given back at death
    std::vector<Color> flashColors_;  // saved by the hit flash, kept for their capacity
    RaycastHit shotHit_;              // reused by ClearShot
};

}  // namespace hs
