#pragma once
// The first rival racer. She walks a route of heel pickups with her navigation agent; every
// heel makes her shoes taller and lifts her body. At her own heel counts the three gates open
// for her: she walks straight to the slide start behind the gate, slides to its end while her
// heels wear down in steps, then takes up the route on the next platform. After the last
// slide she walks to her spot on the stage, and if she is the first racer to finish she
// reports the level as failed.
#include <vector>

#include "engine/engine.h"

namespace hs {

class Animator;
class FullBodyBipedIK;
class NavMeshAgent;

// Pieces both rivals share: guarded list access and the stepped heel wear of a slide.
namespace rival {

// The object at `index`, or nullptr when the index is outside the list or the object is gone.
GameObject* At(const std::vector<Ref<GameObject>>& list, int index);
// Sets bool `name` on the animator of `go`, if it has one.
void SetBool(GameObject* go, const char* name, bool value);
// The wear window (1 to `windows`) that holds `ramp`, both ends included; 0 for none. Window k
// runs from k/10 to k/10 + 0.01.
int WearWindow(float ramp, int windows);
// Lowers the local y-scale of `shoe` by `by`.
void LowerShoe(const Ref<GameObject>& shoe, float by);
// Moves `t` toward `target` by at most `maxStep`, never past it.
void StepToward(Transform& t, GameObject* target, float maxStep);
float DistanceTo(const Transform& t, GameObject* target);
// Eases both foot effectors' position weights towards 0 by the fraction `dt` of the gap.
void EaseFeetIn(FullBodyBipedIK* ik, float dt);

}  // namespace rival

class AI_Controller : public Component {
  public:
    // The live first rival, claimed on start when empty or destroyed.
    static inline Ref<AI_Controller> instance;

    std::vector<Ref<GameObject>> WayPoints;  // route points in walking order; also her pickups
    int WayPointIndex = 0;                   // the route point she heads for

  private:
    Ref<NavMeshAgent> Agent;

  public:
    Ref<GameObject> Shoe1;
    Ref<GameObject> Shoe2;
    std::vector<Ref<GameObject>> Gates;  // six gate parts: pairs for gates 1, 2 and 3
    int GateIndex = 0;
    bool CollectHeels = false;  // walking the route with her agent

  private:
    Vector3 ShoeNewScale1{0, 0, 0};
    Vector3 ShoeNewScale2{0, 0, 0};
    Vector3 ShoeScale15_1{0, 0, 0};  // shoe scales when the first gate unlocked
    Vector3 ShoeScale15_2{0, 0, 0};
    Vector3 PlayerPos_15{0, 0, 0};

  public:
    Ref<GameObject> AI_Girl;    // her holder; its first child carries her agent
    bool GateUnlocked = false;  // walking straight to a slide start
    bool Sliding = false;
    int AI_HeelsCounter = 0;
    std::vector<Ref<GameObject>> TirggerGates;  // her three gate triggers
    int TriggerGateIndex = 0;
    std::vector<Ref<GameObject>> TargetPositionsAI;  // slide end points
    int PositionIndex = 0;                           // the first slide's end point
    float Speed = 0;  // straight-line speed of gate approaches, slides and the final approach
    std::vector<Ref<GameObject>> StartSlide_AI;  // slide start points, one per gate
    int StartSlideAI_Index = 0;
    bool StartSlide = false;  // the first slide runs
    Ref<FullBodyBipedIK> ik_AI;
    int GateCounter = 0;
    bool FirstSlide = false;
    bool SecondSlide = false;
    bool ThirdSlide = false;
    Ref<GameObject> AI_Holder;
    float CurrentScale = 0;          // body lift after the latest heel
    float ScaleAt15 = 0;             // body lift at the latest gate unlock
    Ref<GameObject> WiningPoint_AI;  // her spot on the stage
    bool MoveTowardsFinalPos = false;

  private:
    Ref<Animator> Anim;

  public:
    Vector3 CurrentShoeScale1{0, 0, 0};
    Vector3 CurrentShoeScale2{0, 0, 0};
    Vector3 DefaultShoeScale1{0, 0, 0};  // shoe scales on start, restored after a fall
    Vector3 DefaultShoeScale2{0, 0, 0};
    bool FirstGateCleared = false;
    float movementTime = 0;   // first slide ramp, 0 to 1
    float movementTime2 = 0;  // second and third slide ramp, 0 to 1
    std::vector<Template> DropableShoes;
    Ref<GameObject> DropShoesPos1;
    Ref<GameObject> DropShoesPos2;
    float ShoesIncValue = 0;  // heel height step
    int HeelsToCollect1 = 0;
    int HeelsToCollect2 = 0;
    int HeelsToCollect3 = 0;
    bool TwoSlidesLevel = false;
    bool ThreeSlidesLevel = false;
    float NavMeshActiveTime1 = 0;
    float NavMeshActiveTime2 = 0;
    float NavMeshActiveTime3 = 0;
    int SecondPlatIndex = 0;
    int ThirdPlatIndex = 0;
    float FinalPosDistance = 0;
    bool LevelCompleted = false;

    void Start() override;
    void Update() override;

    void AI_Movement();
    void ShowScaleAI();
    void ActiveAi_NavMesh();
    void NextPlatform();
    void LegsStrech();
    void LegsDefault();
    void SlideinScontrol_AI();
    Routine ShowScalwDown();
    void ResetHeelsCounter();
    void DisableGateUnlocked();
    void SecindSlideAI();
    void ThirdSlideAI();
    void MoveTowardsSecondSlide();
    void MoveTowardsThirdSlide();
    void MoveToFinalPosition();

  private:
    void UnlockFirstGate();
    void UnlockSecondGate();
    void UnlockThirdGate();
    // One wear step: both shoes lower by `shoeStep`, the body by 0.1.
    void Wear(float shoeStep);
    // The agent of AI_Girl's first child, which carries the body lift.
    NavMeshAgent* GirlAgent() const;
};

}  // namespace hs
