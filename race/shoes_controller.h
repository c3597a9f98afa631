#pragma once
// The player's heels. Each taken heel makes both shoes taller and lifts her body, and the
// heel count unlocks her gates. The legs are stretched through the IK solver while she
// slides. When she bumps into a rival, the racer with the smaller heel tally falls, loses
// her heels and gets up again after a fixed time.
#include "engine/engine.h"

namespace hs {

class FullBodyBipedIK;
class NavMeshAgent;

class Shoes_Controller : public Component {
  public:
    Ref<GameObject> Shoe1;  // the shoes' local-scale y is the heel height
    Ref<GameObject> Shoe2;
    // The live player heels, claimed on start when empty or destroyed.
    static inline Ref<Shoes_Controller> instance;
    Vector3 ShoeDefaultScale1{1, 1, 1};  // shoe scales at level start
    Vector3 ShoeDefaultScale2{1, 1, 1};
    Ref<GameObject> Pa;  // the player's body: its agent's base offset is the lift
    Ref<FullBodyBipedIK> ik;
    float ShoeIncValue = 0;   // heel growth per heel, in local-scale units
    int HeelsToCollect = 0;   // heels that unlock the first gate
    Ref<NavMeshAgent> agent;  // the agent on this object
    bool AIFellDown = false;  // the first rival fell: her route points are re-tagged next frame

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;

    // One heel taken; runs before the pickup counts it, so ShoesCounter excludes it.
    void ShoeScale();
    void StartScale();
    void LegsStrech();
    void LegsDefault();
    void SlideinScontrol();

    // Delayed calls of the bump rules.
    void Ai_GetUp();
    void Ai2_GetUp();
    void ShoesDefaultLength();
    void ShoesDefaultLength2();
    void StopFalling();
    void EnableMovement();

    // Bindable tuning operations.
    void ResetGateCounter();
    void ResetAllPositions();

  private:
    Routine SlideinScontrolRoutine();
    void TopplePlayer();
};

}  // namespace hs
