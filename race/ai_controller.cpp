#include "race/ai_controller.h"

#include "app/ga_manager.h"
#include "app/userprefs.h"
#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/ui/text.h"
#include "race/game_manager.h"
#include "race/gate_doors.h"

namespace hs {

namespace {
constexpr float kRampPerSecond = 0.3f;  // slide ramps run from 0 to 1 in about 3.3 s
constexpr float kLiftStep = 0.1f;       // body lift per heel and per wear step
constexpr float kSlideStartReach = 2;   // the slide begins this close to its start point
constexpr float kRoutePointReach = 3;   // horizontal distance at which a route point counts
constexpr float kStageReach = 0.5f;     // she dances this close to her stage spot
constexpr int kFirstSlideWindows = 7;
constexpr float kNextPlatformDelay = 4;
constexpr float kGateApproachLimit = 4.5f;  // the latest end of the approach to slide three

void DisableLabel(const Ref<Text>& label) {
    if (label) label->SetEnabled(false);
}

void FaceToward(Transform& t, GameObject* target) {
    if (target) t.LookAt(target->transform().position());
}
}  // namespace

namespace rival {

GameObject* At(const std::vector<Ref<GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

void SetBool(GameObject* go, const char* name, bool value) {
    if (!go) return;
    if (auto* anim = go->GetComponent<Animator>()) anim->SetBool(name, value);
}

void EaseFeetIn(FullBodyBipedIK* ik, float dt) {
    if (!ik) return;
    ik->leftFootPositionWeight = Mathf::Lerp(ik->leftFootPositionWeight, 0, dt);
    ik->rightFootPositionWeight = Mathf::Lerp(ik->rightFootPositionWeight, 0, dt);
}

int WearWindow(float ramp, int windows) {
    static constexpr float kWindows[][2] = {{0.10f, 0.11f}, {0.20f, 0.21f}, {0.30f, 0.31f},
                                            {0.40f, 0.41f}, {0.50f, 0.51f}, {0.60f, 0.61f},
                                            {0.70f, 0.71f}, {0.80f, 0.81f}};
    for (int i = 0; i < windows && i < 8; ++i)
        if (ramp >= kWindows[i][0] && ramp <= kWindows[i][1]) return i + 1;
    return 0;
}

void LowerShoe(const Ref<GameObject>& shoe, float by) {
    if (!shoe) return;
    Vector3 s = shoe->transform().localScale();
    s.y -= by;
    shoe->transform().SetLocalScale(s);
}

void StepToward(Transform& t, GameObject* target, float maxStep) {
    if (target)
        t.SetPosition(Vec::MoveTowards(t.position(), target->transform().position(), maxStep));
}

float DistanceTo(const Transform& t, GameObject* target) {
    return target ? Vec::Distance(t.position(), target->transform().position()) : 0;
}

}  // namespace rival

using rival::At;

void AI_Controller::Start() {
    movementTime = 0;
    movementTime2 = 0;
    FirstGateCleared = false;
    FirstSlide = true;
    SecondSlide = false;
    CollectHeels = true;
    Agent = GetComponent<NavMeshAgent>();
    GateUnlocked = false;
    MoveTowardsFinalPos = false;
    Anim = GetComponent<Animator>();
    LevelCompleted = false;
    if (Shoe1) DefaultShoeScale1 = Shoe1->transform().localScale();
    if (Shoe2) DefaultShoeScale2 = Shoe2->transform().localScale();
    if (!instance) instance = this;
}

// Later steps see the flags as the earlier ones left them in this frame.
void AI_Controller::Update() {
    AI_Movement();
    SecindSlideAI();
    ThirdSlideAI();
    if (MoveTowardsFinalPos) MoveToFinalPosition();
}

void AI_Controller::AI_Movement() {
    const float dt = time().deltaTime;
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, PositionIndex);

    if (GateUnlocked) {
        GameObject* slideStart = At(StartSlide_AI, StartSlideAI_Index);
        rival::StepToward(me, slideStart, Speed * dt);
        FaceToward(me, slideEnd);
        if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) StartSlide = true;
    }

    if (StartSlide) {
        GateUnlocked = false;
        CollectHeels = false;
        rival::StepToward(me, slideEnd, Speed * dt);
        FaceToward(me, slideEnd);
        // Scheduled again every frame: the first call ends the slide, the later ones repeat it.
        Invoke("ActiveAi_NavMesh", NavMeshActiveTime1);
        movementTime = Mathf::Clamp01(movementTime + kRampPerSecond * dt);
        if (Shoe1 && Shoe1->transform().localScale().y > 0) {
            const int window = rival::WearWindow(movementTime, kFirstSlideWindows);
            if (window >= 6)
                Wear(2 * ShoesIncValue);
            else if (window > 0)
                Wear(ShoesIncValue);
        }
    } else {
        movementTime = 0;
    }

    if (CollectHeels && !GateUnlocked) {
        GameObject* point = At(WayPoints, WayPointIndex);
        if (!point) return;  // the route has run out: she waits for a gate
        const Vector3 target = point->transform().position();
        if (Agent && Agent->isActiveAndEnabled() && Agent->isOnNavMesh())
            Agent->SetDestination(target);
        const Vector3 here = me.position();
        if (Vec::Distance(Vector3(here.x, 0, here.z), Vector3(target.x, 0, target.z)) <
            kRoutePointReach)
            ++WayPointIndex;
    }
}

void AI_Controller::Wear(float shoeStep) {
    rival::LowerShoe(Shoe1, shoeStep);
    rival::LowerShoe(Shoe2, shoeStep);
    if (Agent) Agent->baseOffset -= kLiftStep;
}

NavMeshAgent* AI_Controller::GirlAgent() const {
    if (!AI_Girl || AI_Girl->transform().childCount() == 0) return nullptr;
    return AI_Girl->transform().GetChild(0)->gameObject().GetComponent<NavMeshAgent>();
}

// Runs before the trigger rule counts this heel: the gate tests compare the heels counted
// before it.
void AI_Controller::ShowScaleAI() {
    if (NavMeshAgent* lift = GirlAgent()) {
        lift->baseOffset += kLiftStep;
        CurrentScale = lift->baseOffset;
    }
    if (Shoe1) Shoe1->SetActive(true);
    if (Shoe2) Shoe2->SetActive(true);
    if (Shoe1) {
        Shoe1->transform().SetLocalScale(Shoe1->transform().localScale() +
                                         Vector3(0, ShoesIncValue, 0));
        ShoeNewScale1 = Shoe1->transform().localScale();
    }
    if (Shoe2) {
        Shoe2->transform().SetLocalScale(Shoe2->transform().localScale() +
                                         Vector3(0, ShoesIncValue, 0));
        ShoeNewScale2 = Shoe2->transform().localScale();
    }
    if (AI_HeelsCounter == HeelsToCollect1) UnlockFirstGate();
    if (AI_HeelsCounter == HeelsToCollect2) UnlockSecondGate();
    if (AI_HeelsCounter == HeelsToCollect3) UnlockThirdGate();
}

void AI_Controller::UnlockFirstGate() {
    GateUnlocked = true;
    if (Shoe1) ShoeScale15_1 = Shoe1->transform().localScale();
    if (Shoe2) ShoeScale15_2 = Shoe2->transform().localScale();
    OpenGateDoors(Gates, 1);
    if (GameObject* trigger = At(TirggerGates, TriggerGateIndex)) trigger->SetActive(true);
    if (Agent) Agent->SetEnabled(false);
    if (Game_Manager* race = Game_Manager::instance.get()) DisableLabel(race->GatePercent);
    WayPointIndex = SecondPlatIndex;
    if (StartSlideAI_Index == 0) Invoke("NextPlatform", kNextPlatformDelay);
    if (NavMeshAgent* lift = GirlAgent()) ScaleAt15 = lift->baseOffset;
}

void AI_Controller::UnlockSecondGate() {
    if (Agent) Agent->SetEnabled(false);
    if (Game_Manager* race = Game_Manager::instance.get()) DisableLabel(race->GatePercent2);
    OpenGateDoors(Gates, 2);
    GateUnlocked = true;
    FirstSlide = false;
    SecondSlide = true;
    MoveTowardsSecondSlide();
    WayPointIndex = ThirdPlatIndex;
    if (NavMeshAgent* lift = GirlAgent()) ScaleAt15 = lift->baseOffset;
    if (GameObject* trigger = At(TirggerGates, 1)) trigger->SetActive(true);
}

// The third gate hides the second gate's label: the third label stays as it is.
void AI_Controller::UnlockThirdGate() {
    if (Agent) Agent->SetEnabled(false);
    if (Game_Manager* race = Game_Manager::instance.get()) DisableLabel(race->GatePercent2);
    OpenGateDoors(Gates, 3);
    ThirdSlide = true;
    FirstSlide = false;
    SecondSlide = false;
    GateUnlocked = true;
    if (NavMeshAgent* lift = GirlAgent()) ScaleAt15 = lift->baseOffset;
    if (GameObject* trigger = At(TirggerGates, 2)) trigger->SetActive(true);
}

void AI_Controller::ActiveAi_NavMesh() {
    if (Agent) Agent->SetEnabled(true);
    StartSlide = false;
    if (auto* anim = GetComponent<Animator>()) anim->SetBool("Idle", false);
    LegsDefault();
    CollectHeels = true;
}

void AI_Controller::NextPlatform() {
    ++StartSlideAI_Index;
    ++TriggerGateIndex;
}

void AI_Controller::LegsStrech() {
    if (ik_AI) ik_AI->IKPositionWeight = 1;
}

void AI_Controller::LegsDefault() {
    if (ik_AI) ik_AI->IKPositionWeight = 0;
}

void AI_Controller::SlideinScontrol_AI() {
    rival::EaseFeetIn(ik_AI.get(), time().deltaTime);
}

// Over half a second each heel loses up to 0.8 of its height at the first gate unlock.
Routine AI_Controller::ShowScalwDown() {
    const float startTime = time().time;
    Vector3 LS = Shoe1 ? Shoe1->transform().localScale() : Vector3(0);
    Vector3 LS2 = Shoe2 ? Shoe2->transform().localScale() : Vector3(0);
    while (time().time < startTime + 0.5f) {
        const float t = time().time - startTime;
        LS.y = ShoeNewScale1.y + (-1.6f * ShoeScale15_1.y) * t;
        LS2.y = ShoeNewScale2.y + (-1.6f * ShoeScale15_2.y) * t;
        if (Shoe2) Shoe2->transform().SetLocalScale(LS2);
        if (Shoe1) Shoe1->transform().SetLocalScale(LS);
        co_await NextFrame();
    }
    co_await NextFrame();
}

void AI_Controller::ResetHeelsCounter() {
    AI_HeelsCounter = 0;
}

void AI_Controller::DisableGateUnlocked() {
    GateUnlocked = false;
}

// The second and third slides share one ramp: it rises through either and is 0 while
// neither runs.
void AI_Controller::SecindSlideAI() {
    const float dt = time().deltaTime;
    if (!SecondSlide) {
        if (!ThirdSlide) movementTime2 = 0;
        return;
    }
    movementTime2 = Mathf::Clamp01(movementTime2 + kRampPerSecond * dt);
    StartSlide = false;
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, 1);
    rival::StepToward(me, slideEnd, Speed * dt);
    FaceToward(me, slideEnd);
    const float d = rival::DistanceTo(me, slideEnd);
    if (d < FinalPosDistance && TwoSlidesLevel) {
        MoveTowardsFinalPos = true;
    } else if (ThreeSlidesLevel) {
        SecondSlide = false;
        MoveTowardsThirdSlide();
        Invoke("ActiveAi_NavMesh", NavMeshActiveTime2);
        Invoke("DisableGateUnlocked", kGateApproachLimit);
    }
    if (Shoe1 && Shoe1->transform().localScale().y > 0 &&
        rival::WearWindow(movementTime2, kFirstSlideWindows) > 0)
        Wear(ShoesIncValue);
}

void AI_Controller::ThirdSlideAI() {
    const float dt = time().deltaTime;
    if (!ThirdSlide) {
        if (!SecondSlide) movementTime2 = 0;
        return;
    }
    movementTime2 = Mathf::Clamp01(movementTime2 + kRampPerSecond * dt);
    StartSlide = false;
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, 2);
    rival::StepToward(me, slideEnd, Speed * dt);
    FaceToward(me, slideEnd);
    if (rival::DistanceTo(me, slideEnd) < FinalPosDistance) {
        ThirdSlide = false;
        MoveTowardsFinalPos = true;
    }
    if (Shoe1 && Shoe1->transform().localScale().y > 0 &&
        rival::WearWindow(movementTime2, kFirstSlideWindows) > 0)
        Wear(ShoesIncValue);
}

// One frame's step; the gate approach walks the rest while GateUnlocked stays set.
void AI_Controller::MoveTowardsSecondSlide() {
    StartSlideAI_Index = 1;
    Transform& me = transform();
    GameObject* slideStart = At(StartSlide_AI, 1);
    rival::StepToward(me, slideStart, Speed * time().deltaTime);
    if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) {
        GateUnlocked = false;
        SecondSlide = true;
        StartSlide = false;
    }
}

void AI_Controller::MoveTowardsThirdSlide() {
    StartSlideAI_Index = 2;
    Transform& me = transform();
    GameObject* slideStart = At(StartSlide_AI, 2);
    rival::StepToward(me, slideStart, Speed * time().deltaTime);
    if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) {
        GateUnlocked = false;
        ThirdSlide = true;
        StartSlide = false;
    }
}

// The first racer to finish decides the run: a rival who gets here first loses it for the
// player.
void AI_Controller::MoveToFinalPosition() {
    if (LevelCompleted) return;
    if (!Userprefs::isGameEnd) {
        Userprefs::isGameEnd = true;
        Userprefs::isWin = false;
        GAManager::Instance()->NewDesignEvent(
            LevelEventId(world().GetActiveScene().buildIndex, LevelEvent::Fail));
    }
    Transform& me = transform();
    GameObject* spot = WiningPoint_AI.get();
    rival::StepToward(me, spot, Speed * time().deltaTime);
    SecondSlide = false;
    if (spot && rival::DistanceTo(me, spot) < kStageReach) {
        if (auto* anim = GetComponent<Animator>()) anim->SetBool("Dancing", true);
        LevelCompleted = true;
    }
}

HS_COMPONENT(AI_Controller) {
    using A = AI_Controller;
    t.field("WayPoints", &A::WayPoints);
    t.field("WayPointIndex", &A::WayPointIndex);
    t.field("Shoe1", &A::Shoe1);
    t.field("Shoe2", &A::Shoe2);
    t.field("Gates", &A::Gates);
    t.field("GateIndex", &A::GateIndex);
    t.field("CollectHeels", &A::CollectHeels);
    t.field("AI_Girl", &A::AI_Girl);
    t.field("GateUnlocked", &A::GateUnlocked);
    t.field("Sliding", &A::Sliding);
    t.field("AI_HeelsCounter", &A::AI_HeelsCounter);
    t.field("TirggerGates", &A::TirggerGates);
    t.field("TriggerGateIndex", &A::TriggerGateIndex);
    t.field("TargetPositionsAI", &A::TargetPositionsAI);
    t.field("PositionIndex", &A::PositionIndex);
    t.field("Speed", &A::Speed);
    t.field("StartSlide_AI", &A::StartSlide_AI);
    t.field("StartSlideAI_Index", &A::StartSlideAI_Index);
    t.field("StartSlide", &A::StartSlide);
    t.field("ik_AI", &A::ik_AI);
    t.field("GateCounter", &A::GateCounter);
    t.field("FirstSlide", &A::FirstSlide);
    t.field("SecondSlide", &A::SecondSlide);
    t.field("ThirdSlide", &A::ThirdSlide);
    t.field("AI_Holder", &A::AI_Holder);
    t.field("CurrentScale", &A::CurrentScale);
    t.field("ScaleAt15", &A::ScaleAt15);
    t.field("WiningPoint_AI", &A::WiningPoint_AI);
    t.field("MoveTowardsFinalPos", &A::MoveTowardsFinalPos);
    t.field("CurrentShoeScale1", &A::CurrentShoeScale1);
    t.field("CurrentShoeScale2", &A::CurrentShoeScale2);
    t.field("DefaultShoeScale1", &A::DefaultShoeScale1);
    t.field("DefaultShoeScale2", &A::DefaultShoeScale2);
    t.field("FirstGateCleared", &A::FirstGateCleared);
    t.field("movementTime", &A::movementTime);
    t.field("movementTime2", &A::movementTime2);
    t.field("DropableShoes", &A::DropableShoes);
    t.field("DropShoesPos1", &A::DropShoesPos1);
    t.field("DropShoesPos2", &A::DropShoesPos2);
    t.field("ShoesIncValue", &A::ShoesIncValue);
    t.field("HeelsToCollect1", &A::HeelsToCollect1);
    t.field("HeelsToCollect2", &A::HeelsToCollect2);
    t.field("HeelsToCollect3", &A::HeelsToCollect3);
    t.field("TwoSlidesLevel", &A::TwoSlidesLevel);
    t.field("ThreeSlidesLevel", &A::ThreeSlidesLevel);
    t.field("NavMeshActiveTime1", &A::NavMeshActiveTime1);
    t.field("NavMeshActiveTime2", &A::NavMeshActiveTime2);
    t.field("NavMeshActiveTime3", &A::NavMeshActiveTime3);
    t.field("SecondPlatIndex", &A::SecondPlatIndex);
    t.field("ThirdPlatIndex", &A::ThirdPlatIndex);
    t.field("FinalPosDistance", &A::FinalPosDistance);
    t.field("LevelCompleted", &A::LevelCompleted);
    t.op("AI_Movement", &A::AI_Movement);
    t.op("ShowScaleAI", &A::ShowScaleAI);
    t.op("ActiveAi_NavMesh", &A::ActiveAi_NavMesh);
    t.op("NextPlatform", &A::NextPlatform);
    t.op("LegsStrech", &A::LegsStrech);
    t.op("LegsDefault", &A::LegsDefault);
    t.op("SlideinScontrol_AI", &A::SlideinScontrol_AI);
    t.op("ShowScalwDown", [](A& a) { a.StartRoutine(a.ShowScalwDown()); });
    t.op("ResetHeelsCounter", &A::ResetHeelsCounter);
    t.op("DisableGateUnlocked", &A::DisableGateUnlocked);
    t.op("SecindSlideAI", &A::SecindSlideAI);
    t.op("ThirdSlideAI", &A::ThirdSlideAI);
    t.op("MoveTowardsSecondSlide", &A::MoveTowardsSecondSlide);
    t.op("MoveTowardsThirdSlide", &A::MoveTowardsThirdSlide);
    t.op("MoveToFinalPosition", &A::MoveToFinalPosition);
}

}  // namespace hs
