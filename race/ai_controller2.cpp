#include "race/ai_controller2.h"

#include <charconv>
#include <string>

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
constexpr float kHeelStep = 0.0025f;    // her heel growth and first and second slide wear
constexpr float kSlideStartReach = 2;   // the slide begins this close to its start point
constexpr float kRoutePointReach = 3;   // horizontal distance at which a route point counts
constexpr float kStageReach = 0.5f;     // she dances this close to her stage spot
constexpr int kFirstSlideWindows = 7;
constexpr int kDropWindows = 8;  // the last one drops heels without wearing hers
constexpr float kNextPlatformDelay = 4;
constexpr float kGateApproachLimit = 4.5f;  // the latest end of the approach to slide three
// Where her holder stays while she rides the third slide.
constexpr Vector3 kThirdSlideHolderAt{-258.51f, -1.88f, 17.71f};

void DisableLabel(const Ref<Text>& label) {
    if (label) label->SetEnabled(false);
}

void FaceToward(Transform& t, GameObject* target) {
    if (target) t.LookAt(target->transform().position());
}

// The shortest decimal text that reads back as the same value ("0.0375", "0").
std::string DecimalText(float v) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

using rival::At;

void Ai_Controller2::Start() {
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
    if (Shoe1) DefaultShoeScale1 = Shoe1->transform().localScale();
    if (Shoe2) DefaultShoeScale2 = Shoe2->transform().localScale();
    if (!instance) instance = this;
}

// Later steps see the flags as the earlier ones left them in this frame.
void Ai_Controller2::Update() {
    AI_Movement();
    SecindSlideAI();
    ThirdSlideAI();
    if (MoveTowardsFinalPos) MoveToFinalPosition();
}

void Ai_Controller2::AI_Movement() {
    const float dt = time().deltaTime;
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, PositionIndex);

    if (GateUnlocked) {
        GameObject* slideStart = At(StartSlide_AI, StartSlideAI_Index);
        rival::StepToward(me, slideStart, Speed * dt);
        if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) StartSlide = true;
    }

    if (StartSlide) {
        GateUnlocked = false;
        CollectHeels = false;
        rival::StepToward(me, slideEnd, Speed * dt);
        FaceToward(me, slideEnd);
        // Scheduled again every frame: the first call ends the slide, the later ones repeat it.
        Invoke("ActiveAi_NavMesh", NavMeshActiveTime1);
        world().log().Info(DecimalText(movementTime) + "AI movement time");
        movementTime = Mathf::Clamp01(movementTime + kRampPerSecond * dt);
        if (Shoe1 && Shoe1->transform().localScale().y > 0 &&
            rival::WearWindow(movementTime, kFirstSlideWindows) > 0)
            Wear(kHeelStep);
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

void Ai_Controller2::Wear(float shoeStep) {
    rival::LowerShoe(Shoe1, shoeStep);
    rival::LowerShoe(Shoe2, shoeStep);
    if (Agent) Agent->baseOffset -= kLiftStep;
}

NavMeshAgent* Ai_Controller2::GirlAgent() const {
    if (!AI_Girl || AI_Girl->transform().childCount() == 0) return nullptr;
    return AI_Girl->transform().GetChild(0)->gameObject().GetComponent<NavMeshAgent>();
}

// Runs before the trigger rule counts this heel: the gate tests compare the heels counted
// before it. Her heels grow by a fixed step, whatever ShoesIncValue holds.
void Ai_Controller2::ShowScaleAI() {
    if (NavMeshAgent* lift = GirlAgent()) {
        lift->baseOffset += kLiftStep;
        CurrentScale = lift->baseOffset;
    }
    if (Shoe1) Shoe1->SetActive(true);
    if (Shoe2) Shoe2->SetActive(true);
    if (Shoe1) {
        Shoe1->transform().SetLocalScale(Shoe1->transform().localScale() +
                                         Vector3(0, kHeelStep, 0));
        ShoeNewScale1 = Shoe1->transform().localScale();
    }
    if (Shoe2) {
        Shoe2->transform().SetLocalScale(Shoe2->transform().localScale() +
                                         Vector3(0, kHeelStep, 0));
        ShoeNewScale2 = Shoe2->transform().localScale();
    }
    if (AI_HeelsCounter == HeelsToCollect1) UnlockFirstGate();
    if (AI_HeelsCounter == HeelsToCollect2) UnlockSecondGate();
    if (AI_HeelsCounter == HeelsToCollect3) UnlockThirdGate();
}

void Ai_Controller2::UnlockFirstGate() {
    GateUnlocked = true;
    if (Shoe1) ShoeScale15_1 = Shoe1->transform().localScale();
    if (Shoe2) ShoeScale15_2 = Shoe2->transform().localScale();
    OpenGateDoors(Gates, 1);
    if (GameObject* trigger = At(TirggerGates, TriggerGateIndex)) trigger->SetActive(true);
    if (Agent) Agent->SetEnabled(false);
    WayPointIndex = SecondPlatIndex;
    if (StartSlideAI_Index == 0) Invoke("NextPlatform", kNextPlatformDelay);
    if (NavMeshAgent* lift = GirlAgent()) ScaleAt15 = lift->baseOffset;
}

void Ai_Controller2::UnlockSecondGate() {
    if (Agent) Agent->SetEnabled(false);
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
void Ai_Controller2::UnlockThirdGate() {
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

void Ai_Controller2::DisableGateUnlocked() {
    GateUnlocked = false;
}

void Ai_Controller2::ActiveAi_NavMesh() {
    if (Agent) Agent->SetEnabled(true);
    StartSlide = false;
    if (auto* anim = GetComponent<Animator>()) anim->SetBool("Idle", false);
    LegsDefault();
    CollectHeels = true;
}

void Ai_Controller2::NextPlatform() {
    ++StartSlideAI_Index;
    ++TriggerGateIndex;
}

void Ai_Controller2::LegsStrech() {
    if (ik_AI) ik_AI->IKPositionWeight = 1;
}

void Ai_Controller2::LegsDefault() {
    if (ik_AI) ik_AI->IKPositionWeight = 0;
}

void Ai_Controller2::SlideinScontrol_AI() {
    rival::EaseFeetIn(ik_AI.get(), time().deltaTime);
}

// Over half a second each heel loses up to 0.8 of its height at the first gate unlock.
Routine Ai_Controller2::ShowScalwDown() {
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

// The second and third slides share one ramp: it rises through either and is 0 while
// neither runs.
void Ai_Controller2::SecindSlideAI() {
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
        // Her straight walk toward the third slide start ends after 4.5 s, as the first
        // rival's does: without that end she would march across the whole third platform
        // and then be pulled back toward her first slide's end.
        Invoke("DisableGateUnlocked", kGateApproachLimit);
    }
    if (Shoe1 && Shoe1->transform().localScale().y > 0) {
        const int window = rival::WearWindow(movementTime2, kDropWindows);
        if (window > 0) DropHeels();
        if (window > 0 && window < kDropWindows) Wear(kHeelStep);
    }
}

void Ai_Controller2::ThirdSlideAI() {
    const float dt = time().deltaTime;
    if (!ThirdSlide) {
        if (!SecondSlide) movementTime2 = 0;
        return;
    }
    movementTime2 = Mathf::Clamp01(movementTime2 + kRampPerSecond * dt);
    StartSlide = false;
    if (AI_Holder) AI_Holder->transform().SetPosition(kThirdSlideHolderAt);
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
// She keeps the slide start index that NextPlatform left her.
void Ai_Controller2::MoveTowardsSecondSlide() {
    Transform& me = transform();
    GameObject* slideStart = At(StartSlide_AI, StartSlideAI_Index);
    rival::StepToward(me, slideStart, Speed * time().deltaTime);
    if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) {
        GateUnlocked = false;
        SecondSlide = true;
        StartSlide = false;
    }
}

void Ai_Controller2::MoveTowardsThirdSlide() {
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

// The first racer to finish decides the run. She keeps following her stage spot, dancing
// while she is on it.
void Ai_Controller2::MoveToFinalPosition() {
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
    if (!spot) return;
    const float d = rival::DistanceTo(me, spot);
    if (d > kStageReach) FaceToward(me, spot);
    if (d < kStageReach)
        if (auto* anim = GetComponent<Animator>()) anim->SetBool("Dancing", true);
}

void Ai_Controller2::DropHeels() {
    const Template* heels[] = {DropableShoes.size() > 0 ? &DropableShoes[0] : nullptr,
                               DropableShoes.size() > 1 ? &DropableShoes[1] : nullptr};
    const GameObject* places[] = {DropShoesPos1.get(), DropShoesPos2.get()};
    for (int i = 0; i < 2; ++i)
        if (heels[i] && heels[i]->doc && places[i])
            world().Instantiate(*heels[i], places[i]->transform().position(),
                                places[i]->transform().rotation());
}

HS_COMPONENT(Ai_Controller2) {
    using A = Ai_Controller2;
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
    t.field("ThirdSlide", &A::ThirdSlide);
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
    t.op("AI_Movement", &A::AI_Movement);
    t.op("ShowScaleAI", &A::ShowScaleAI);
    t.op("ActiveAi_NavMesh", &A::ActiveAi_NavMesh);
    t.op("DisableGateUnlocked", &A::DisableGateUnlocked);
    t.op("NextPlatform", &A::NextPlatform);
    t.op("LegsStrech", &A::LegsStrech);
    t.op("LegsDefault", &A::LegsDefault);
    t.op("SlideinScontrol_AI", &A::SlideinScontrol_AI);
    t.op("ShowScalwDown", [](A& a) { a.StartRoutine(a.ShowScalwDown()); });
    t.op("SecindSlideAI", &A::SecindSlideAI);
    t.op("ThirdSlideAI", &A::ThirdSlideAI);
    t.op("MoveTowardsSecondSlide", &A::MoveTowardsSecondSlide);
    t.op("MoveTowardsThirdSlide", &A::MoveTowardsThirdSlide);
    t.op("MoveToFinalPosition", &A::MoveToFinalPosition);
}

}  // namespace hs
