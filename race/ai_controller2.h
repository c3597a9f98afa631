#pragma once
// The second rival racer. She races as the first (see ai_controller.h) with her own heel step,
// a pair of heels dropped in every wear step of her second slide, her holder placed during
// her third slide and a final approach that keeps following her spot on the stage.
#include <vector>

#include "engine/engine.h"
#include "race/ai_controller.h"

namespace hs {

class Ai_Controller2 : public Component {
  public:
    // The live second rival, claimed on start when empty or destroyed.
    static inline Ref<Ai_Controller2> instance;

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
    Ref<GameObject> AI_Holder;       // her holder, placed by her third slide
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
    float movementTime = 0;               // first slide ramp, 0 to 1
    float movementTime2 = 0;              // second and third slide ramp, 0 to 1
    std::vector<Template> DropableShoes;  // two heel templates dropped on her second slide
    Ref<GameObject> DropShoesPos1;
    Ref<GameObject> DropShoesPos2;
    bool ThirdSlide = false;
    float ShoesIncValue = 0;  // heel wear step of her third slide only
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
    void MoveTowardsSecondSlide();
    void MoveTowardsThirdSlide();
    void MoveToFinalPosition();

  private:
    void UnlockFirstGate();
    void UnlockSecondGate();
    void UnlockThirdGate();
    // One wear step: both shoes lower by `shoeStep`, the body by 0.1.
    void Wear(float shoeStep);
    // A pair of heels left behind on the second slide.
    void DropHeels();
    // The agent of AI_Girl's first child, which carries the body lift.
    NavMeshAgent* GirlAgent() const;
};

}  // namespace hs
