#pragma once
// The third-person player soldier, seen from behind. Besides what both player soldiers do
// (player_soldier.h) it keeps its health bar facing the camera, draws the aim line from the
// muzzle after every frame, turns its model (the first child) to the target it engages while
// the body keeps walking its own way, flashes red for one frame when hit, recruits free
// soldiers that bump into its body, and celebrates a victory with a camera flight around it.
#include "engine/engine.h"
#include "shooter/player_soldier.h"

namespace hs {

class BoundLimits;
class LineRenderer;
class SkinnedMeshRenderer;

class Player : public PlayerSoldier {
  public:
    static inline Ref<Player> Instance;  // set on creation

    Ref<LineRenderer> BoundLineRendered;  // the boundary line, cleared at victory
    Ref<BoundLimits> BoundLimitIndicator;
    bool firing = false;  // the running fire routine has fired at least one shot
    Ref<SkinnedMeshRenderer> smr;
    bool invincible = false;  // hits cost no health
    RoutineHandle BlinkingEngine;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

    bool IsFiring() const override { return FiringEngine && firing; }

  protected:
    void TakeModelMaterials() override;
    SkinnedMeshRenderer* ModelRenderer() const override;
    float DrawDamageByHit() override;
    void StartLooking(GameObject& target) override;
    void PrepareShot(IBlastTarget& enemy) override;
    GameObject* FireShot() override;
    void OnFireEnded() override { firing = false; }
    void ResetModelTurn() override;
    bool EngagesPartnersOnEnter() const override { return true; }
    bool RecruitsOnEnter() const override { return true; }
    void DamageEffect() override;
    bool IgnoresDamage() const override { return invincible; }
    Routine VictoryCelebrations() override;
    Vector3 CelebrationCentre() const override;

  private:
    void DrawAim(Vector3 origin, Vector3 direction, bool AllowDebug = false);
    Routine LookAtEnemy(Ref<GameObject> go);
    Routine CameraVictoryRotation();

    std::vector<Color> flashColors_;  // saved by the hit flash, kept for their capacity
};

}  // namespace hs
