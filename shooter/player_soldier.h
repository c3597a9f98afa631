#pragma once
// What the two player soldiers (third-person `Player`, first-person `FPSPlayer`) share: the
// engagement of a target that enters their trigger volume (aim pose, fire routine, the muzzle's
// line-of-fire test), the squad they recruit from free soldiers and send against the target's
// own squad, healing per recruit or pickable, the gun that grows with pickables, hits and death,
// and the combatant contract's answers.
//
// Where the two differ, each overrides a named step:
//   - model materials on start: taken from the model's renderer without outline materials
//     (third person) or kept as the scene set them (first person)   -> TakeModelMaterials,
//                                                                       ModelRenderer
//   - damage per hit: 1 in the first-person mode for the third-person soldier, else 6 to 9
//                                                                    -> DrawDamageByHit
//   - the look routine that keeps the model turned to the target     -> StartLooking
//   - before each shot (the firing flag, turning the model) and how the shot leaves the muzzle
//     (1 unit above it; or at it, scaled)                            -> PrepareShot, FireShot
//   - end of a fire routine (the firing flag)                        -> OnFireEnded
//   - leaving an engagement turns the model back to the walking direction (third person only)
//                                                                    -> ResetModelTurn
//   - trigger enter: foreign allied soldiers engaged and free soldiers recruited (third person
//     only; the first person recruits only by the stay contact)
//                                                    -> EngagesPartnersOnEnter, RecruitsOnEnter
//   - a gun upgrade's extras beyond the shared growth (first person) -> OnGunGrown
//   - the hit flash and invincibility (third person)                 -> DamageEffect,
//                                                                       IgnoresDamage
//   - the victory sequence and the centre of its repeating effects   -> VictoryCelebrations,
//                                                                       CelebrationCentre
// Each soldier writes its own per-frame update out of the shared steps below, adds its own
// contacts (the third-person body's collision recruits), and answers IsFiring itself (the
// third person once its running fire routine has fired; the first person while its fire
// routine runs).
#include <vector>

#include "engine/engine.h"
#include "engine/render/material.h"
#include "shooter/blast_target.h"

namespace hs {

class Animator;
class CharacterMovements;
class Image;
class LineRenderer;
class SkinnedMeshRenderer;
class TweenAnimation;

// Run-time state shown in dumps and watches but never written by a scene: loading a value for
// it fails with a message that names the field.
struct RuntimeFlag {
    bool value = false;
};
template <>
struct Codec<RuntimeFlag> {
    static std::string Name() { return "flag set while the game runs (read-only)"; }
    static void Load(RuntimeFlag& v, const Json& j, LoadContext& ctx);
    static Json Dump(const RuntimeFlag& v) { return v.value; }
};
// A leader's ally list as dumps show it: the paths of the recruits' objects, in recruitment
// order (null for one that is gone). Recruits join while the game runs, never from a scene.
struct AllyListView {
    const std::vector<AllieSoldierInfo>* list = nullptr;
};
template <>
struct Codec<AllyListView> {
    static std::string Name() { return "recruited soldiers (read-only)"; }
    static void Load(AllyListView& v, const Json& j, LoadContext& ctx);
    static Json Dump(const AllyListView& v);
};

class PlayerSoldier : public Component, public IBlastTarget {
  public:
    // Developer switch for the third-person soldier: holding the secondary mouse button wins the
    // match at once (every frame it is held starts the victory sequence). Off for players; the
    // window runner may turn it on with a developer option. (The first-person soldier fires
    // with that button.)
    static inline bool VictoryShortcut = false;
    // Developer switch: the aim ray writes the name of what it meets to the log every frame.
    static inline bool AimDiagnostics = false;

    Ref<GameObject> FirePos;  // muzzle: the aim line and the line of fire start here
    Ref<Image> HealthBar;     // fill = Health / 100
    Ref<LineRenderer> AimLine;
    Ref<TweenAnimation> HealthTweener;     // restarted at every point of health gained
    std::vector<Material> ModelMaterials;  // the side's colours; recruits take them over
    Ref<GameObject> GunPosition;           // grows with pickables and receives them in flight
    Ref<Animator> _animMnager;             // the model's (first child's) animator
    Ref<CharacterMovements> _cm;
    float Health = 100;
    float firePower = 10;  // seconds between two shots; drawn on start, lowered by gun growth
    float DamageByHit = 0;
    bool celebrating = false;  // the victory sequence runs
    Ref<GameObject> CurrentTarget;
    RoutineHandle FiringEngine;
    RoutineHandle LookingEngine;

    // The last enemy fell. The victory starts when the soldier's fire routine ends; one that
    // fell to something else (the squad's shots after the soldier left the engagement) would
    // leave the match without an end, so then it starts at once.
    void LastEnemyDown();

    void Start() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    const std::vector<AllieSoldierInfo>& Allies() const { return allies_; }
    // The formation slot of the next recruit, in this soldier's local space; `num` is unused.
    Vector3 CreateEnemiesAroundPoint(int num, Vector3 point, float radius);

    // IBlastTarget
    void Attack(Collider* other = nullptr, Transform* t = nullptr,
                IBlastTarget* target = nullptr) override;
    void TakeHit(GameObject* Hitter = nullptr) override;
    bool IsDead() const override { return isDead_; }
    bool IsUnderAttack() const override { return false; }
    bool IsInAttackMode() const override { return isInAttackMode_; }
    void GoodByeReceived(GameObject* g) override;
    std::vector<AllieSoldierInfo>& GetAllies() override { return allies_; }
    GameObject* GetParent() const override { return nullptr; }
    GameObject* GetSelfSceneObject() const override { return &gameObject(); }
    GameObject* GetAttackTarget() const override { return CurrentTarget.get(); }
    void TransferTriggerEvent(Collider& other) override { OnTriggerEnter(other); }
    Transform* LookingAtSomething() const override;
    std::vector<Material>& GetMaterials() override { return ModelMaterials; }
    const Material* GetMainMaterial() const override { return MainMaterialOf(ModelMaterials); }

    // The run-time state as the soldiers' reflection tables show it.
    RuntimeFlag IsDeadFlag() const { return {isDead_}; }
    RuntimeFlag AttackModeFlag() const { return {isInAttackMode_}; }
    AllyListView AlliesView() const { return {&allies_}; }

  protected:
    // The visible model: the soldier's first child (none when it has no child).
    Transform* Model() const;
    void SetAiming(bool on);
    void StopLooking() { StopRoutine(LookingEngine); }

    // Shared per-frame steps: drop a target once the engagement is over, and leave an
    // engagement whose target has gone (answers whether it did).
    void ForgetTargetOutOfAttack();
    bool LeaveLostEngagement();

    // Trigger-enter rules by tag.
    void EngageEnemy(Collider& other);
    void EngagePartner(Collider& other);
    void CollectPickable(Collider& other);
    // Recruits the free soldier behind `other` into slot radius `radius`; a soldier that
    // follows a leader already, or that is listed, is refused.
    void Recruit(Collider& other, float radius);

    Routine FireBullets(Ref<GameObject> g, Ref<IBlastTarget> enemy);
    bool ClearShot(Vector3 origin, Vector3 direction, bool AllowDebug = false);
    Routine UpdateHealthBar();
    void PickableAnim(GameObject* pickableObj);
    Routine CelebrateRepeat();
    void StartVictory();

    // Override points (see the header comment).
    virtual void TakeModelMaterials() {}
    // The renderer that shows ModelMaterials, if the soldier keeps one.
    virtual SkinnedMeshRenderer* ModelRenderer() const { return nullptr; }
    virtual float DrawDamageByHit();
    virtual void StartLooking(GameObject& /*target*/) {}
    virtual void PrepareShot(IBlastTarget& /*enemy*/) {}
    virtual GameObject* FireShot() = 0;
    virtual void OnFireEnded() {}
    virtual void ResetModelTurn() {}
    virtual bool EngagesPartnersOnEnter() const { return false; }
    virtual bool RecruitsOnEnter() const { return false; }
    virtual void OnGunGrown() {}
    virtual void DamageEffect() {}
    virtual bool IgnoresDamage() const { return false; }
    virtual Routine VictoryCelebrations() = 0;
    virtual Vector3 CelebrationCentre() const;

    bool isInAttackMode_ = false;  // the soldier engages a target

  private:
    bool isDead_ = false;
    std::vector<AllieSoldierInfo> allies_;  // recruitment order
};

}  // namespace hs
