#pragma once
// A computer-controlled rival racer. She walks a route of heel pickups with her navigation
// agent; every heel makes her shoes taller and lifts her body. At her own heel counts the
// three gates open for her: she walks straight to the slide start behind the gate, slides to
// its end while her heels wear down in steps, then takes up the route on the next platform.
// After the last slide she walks to her spot on the stage, and if she is the first racer to
// finish she reports the level as failed.
//
// The two rivals of a race (AI_Controller, Ai_Controller2) race alike; each overrides the few
// steps in which she differs: how much a heel adds, which labels her gates hide, how her
// slides wear her heels, and how her final approach ends.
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
// The wear window (1 to `windows`) that holds `ramp`, both ends included; 0 for none. Window k
// runs from k/10 to k/10 + 0.01.
int WearWindow(float ramp, int windows);
// Moves `t` toward `target` by at most `maxStep`, never past it.
void StepToward(Transform& t, GameObject* target, float maxStep);
float DistanceTo(const Transform& t, GameObject* target);
void FaceToward(Transform& t, GameObject* target);

}  // namespace rival

class RivalRacer : public Component {
  public:
    std::vector<Ref<GameObject>> WayPoints;  // route points in walking order; also her pickups
    int WayPointIndex = 0;                   // the route point she heads for

  protected:
    Ref<NavMeshAgent> Agent;

  public:
    Ref<GameObject> Shoe1;
    Ref<GameObject> Shoe2;
    std::vector<Ref<GameObject>> Gates;  // six gate parts: pairs for gates 1, 2 and 3
    int GateIndex = 0;
    bool CollectHeels = false;  // walking the route with her agent

  protected:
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
    Ref<GameObject> AI_Holder;       // the second rival's holder, placed by her third slide
    float CurrentScale = 0;          // body lift after the latest heel
    float ScaleAt15 = 0;             // body lift at the latest gate unlock
    Ref<GameObject> WiningPoint_AI;  // her spot on the stage
    bool MoveTowardsFinalPos = false;

  protected:
    Ref<Animator> Anim;

  public:
    Vector3 CurrentShoeScale1{0, 0, 0};
    Vector3 CurrentShoeScale2{0, 0, 0};
    Vector3 DefaultShoeScale1{0, 0, 0};  // shoe scales on start, restored after a fall
    Vector3 DefaultShoeScale2{0, 0, 0};
    bool FirstGateCleared = false;
    float movementTime = 0;               // first slide ramp, 0 to 1
    float movementTime2 = 0;              // second and third slide ramp, 0 to 1
    std::vector<Template> DropableShoes;  // two heel templates the second rival drops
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

    void Start() override;
    void Update() override;

    void AI_Movement();
    void ShowScaleAI();
    void ActiveAi_NavMesh();
    void DisableGateUnlocked();
    void NextPlatform();
    void LegsStrech();
    void LegsDefault();
    void SlideinScontrol_AI();
    Routine ShowScalwDown();
    void SecindSlideAI();
    void ThirdSlideAI();
    virtual void MoveTowardsSecondSlide() = 0;
    void MoveTowardsThirdSlide();
    virtual void MoveToFinalPosition() = 0;

  protected:
    // What makes the two rivals differ.
    virtual float HeelStep() const = 0;        // shoe growth per heel
    virtual bool HidesGateLabels() const = 0;  // her first two gates hide their labels
    virtual bool FacesSlideOnApproach() const = 0;
    virtual void FirstSlideFrame() {}  // before the first slide's ramp rises
    virtual float FirstSlideWear(int window) const = 0;
    virtual void SecondSlideWear() = 0;  // the second slide's steps, heels not flat
    virtual void ThirdSlideFrame() {}    // after the third slide's ramp rises

    // One frame's step toward slide start `index` of the second slide.
    void StepTowardSecondSlide(int index);
    // One wear step: both shoes lower by `shoeStep`, the body by 0.1.
    void Wear(float shoeStep);
    // Sends the failure event if she is the first racer to finish.
    void ClaimTheFinish();
    bool ShoesWearing() const;  // her heels are not flat yet

  private:
    void StepTowardSlideStart(int index, bool& slide);
    void UnlockFirstGate();
    void UnlockSecondGate();
    void UnlockThirdGate();
    // The agent of AI_Girl's first child, which carries the body lift.
    NavMeshAgent* GirlAgent() const;
};

}  // namespace hs
