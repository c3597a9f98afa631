/*
 * Moves a racer through her run with a few flags that Update tests in a fixed order each frame.
 * Heel pickups enter through ShowScaleAI, which grows the shoes and, at a matching count, raises
 * GateUnlocked and switches the navigation agent off. From then on positions are set directly:
 * toward a slide start, along the slide, and after the last slide toward the stage. Timers started
 * with Invoke turn the agent back on and resume the route. Two ramps, movementTime and
 * movementTime2, time the heel wear, and virtual steps fill in what differs between rivals.
 */
#include "race/rival_racer.h"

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
// WearWindow knows eight windows but the slides use seven, so wear stops once the ramp passes
// 0.71, about 2.4 s after it began to rise.
constexpr int kSlideWindows = 7;
constexpr float kNextPlatformDelay = 4;
constexpr float kGateApproachLimit = 4.5f;  // the latest end of the approach to slide three

void DisableLabel(const Ref<Text>& label) {
    if (label) label->SetEnabled(false);
}

void SetAnimatorBool(Component& on, const char* name, bool value) {
    if (auto* anim = on.GetComponent<Animator>()) anim->SetBool(name, value);
}

// Only the height grows. The resulting scale is stored in newScale, which ShowScalwDown later uses
// as its starting height; without a shoe newScale keeps its old value.
void GrowShoe(const Ref<GameObject>& shoe, float by, Vector3& newScale) {
    if (!shoe) return;
    shoe->transform().SetLocalScale(shoe->transform().localScale() + Vector3(0, by, 0));
    newScale = shoe->transform().localScale();
}

void LowerShoe(const Ref<GameObject>& shoe, float by) {
    if (!shoe) return;
    Vector3 s = shoe->transform().localScale();
    s.y -= by;
    shoe->transform().SetLocalScale(s);
}
}  // namespace

namespace rival {

GameObject* At(const std::vector<Ref<GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)].get();
}

// A ramp of 0.205 gives 2, while 0.25 lies between windows and gives 0, which callers read as no
// wear this frame. At 60 frames a second the ramp rises 0.005 a frame, so it stays inside a window
// for about two frames, and the callers here wear the heels on each of them.
int WearWindow(float ramp, int windows) {
    static constexpr float kWindows[][2] = {{0.10f, 0.11f}, {0.20f, 0.21f}, {0.30f, 0.31f},
                                            {0.40f, 0.41f}, {0.50f, 0.51f}, {0.60f, 0.61f},
                                            {0.70f, 0.71f}, {0.80f, 0.81f}};
    for (int i = 0; i < windows && i < 8; ++i)
        if (ramp >= kWindows[i][0] && ramp <= kWindows[i][1]) return i + 1;
    return 0;
}

void StepToward(Transform& t, GameObject* target, float maxStep) {
    if (target)
        t.SetPosition(Vec::MoveTowards(t.position(), target->transform().position(), maxStep));
}

// A missing target gives 0, the same answer as having arrived, which is why the slide start checks
// test the object before they compare the distance.
float DistanceTo(const Transform& t, GameObject* target) {
    return target ? Vec::Distance(t.position(), target->transform().position()) : 0;
}

void FaceToward(Transform& t, GameObject* target) {
    if (target) t.LookAt(target->transform().position());
}

}  // namespace rival

using rival::At;

void RivalRacer::Start() {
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
    // The unworn heights are taken here, before GrowShoe or LowerShoe has changed them.
    if (Shoe1) DefaultShoeScale1 = Shoe1->transform().localScale();
    if (Shoe2) DefaultShoeScale2 = Shoe2->transform().localScale();
}

// Later steps see the flags as the earlier ones left them in this frame.
void RivalRacer::Update() {
    AI_Movement();
    SecindSlideAI();
    ThirdSlideAI();
    if (MoveTowardsFinalPos) MoveToFinalPosition();
}

void RivalRacer::AI_Movement() {
    const float dt = time().deltaTime;
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, PositionIndex);

    if (GateUnlocked) {
        GameObject* slideStart = At(StartSlide_AI, StartSlideAI_Index);
        rival::StepToward(me, slideStart, Speed * dt);
        if (FacesSlideOnApproach()) rival::FaceToward(me, slideEnd);
        if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) StartSlide = true;
    }

    // This is a separate test, not an else, so the slide begins in the same frame in which the
    // approach comes within reach.
    if (StartSlide) {
        // With both flags down, the route block below is skipped while she slides.
        GateUnlocked = false;
        CollectHeels = false;
        rival::StepToward(me, slideEnd, Speed * dt);
        rival::FaceToward(me, slideEnd);
        // Scheduled again every frame: the first call ends the slide, the later ones repeat it.
        Invoke("ActiveAi_NavMesh", NavMeshActiveTime1);
        FirstSlideFrame();
        // At 0.3 per second the first wear window, at 0.10, comes a third of a second into the
        // slide. The ramp stays at 1 once full, where no window matches.
        movementTime = Mathf::Clamp01(movementTime + kRampPerSecond * dt);
        if (ShoesWearing())
            if (const int window = rival::WearWindow(movementTime, kSlideWindows))
                Wear(FirstSlideWear(window));
    } else {
        movementTime = 0;
    }

    // A gate unlock leaves CollectHeels set, so GateUnlocked has to be tested as well, or the
    // route would go on advancing during the approach to the slide.
    if (CollectHeels && !GateUnlocked) {
        GameObject* point = At(WayPoints, WayPointIndex);
        if (!point) return;  // the route has run out: she waits for a gate
        const Vector3 target = point->transform().position();
        if (Agent && Agent->isActiveAndEnabled() && Agent->isOnNavMesh())
            Agent->SetDestination(target);
        // Heights are dropped before measuring, so the body lift gained from heels cannot keep a
        // route point from counting. The new index takes effect on the next frame.
        const Vector3 here = me.position();
        if (Vec::Distance(Vector3(here.x, 0, here.z), Vector3(target.x, 0, target.z)) <
            kRoutePointReach)
            ++WayPointIndex;
    }
}

// Only the first shoe is measured, because heels and wear change both shoes by equal steps. A
// missing first shoe counts as flat.
bool RivalRacer::ShoesWearing() const {
    return Shoe1 && Shoe1->transform().localScale().y > 0;
}

// The body drops by the fixed 0.1 whatever shoeStep is, so a change to the shoe step alone also
// changes how shoes and body keep pace.
void RivalRacer::Wear(float shoeStep) {
    LowerShoe(Shoe1, shoeStep);
    LowerShoe(Shoe2, shoeStep);
    if (Agent) Agent->baseOffset -= kLiftStep;
}

NavMeshAgent* RivalRacer::GirlAgent() const {
    if (!AI_Girl || AI_Girl->transform().childCount() == 0) return nullptr;
    return AI_Girl->transform().GetChild(0)->gameObject().GetComponent<NavMeshAgent>();
}

// Runs before the trigger rule counts this heel: the gate tests compare the heels counted
// before it.
void RivalRacer::ShowScaleAI() {
    if (NavMeshAgent* lift = GirlAgent()) {
        lift->baseOffset += kLiftStep;
        CurrentScale = lift->baseOffset;
    }
    if (Shoe1) Shoe1->SetActive(true);
    if (Shoe2) Shoe2->SetActive(true);
    GrowShoe(Shoe1, HeelStep(), ShoeNewScale1);
    GrowShoe(Shoe2, HeelStep(), ShoeNewScale2);
    // The shoes have already grown, so the scales an unlock records include this heel. With
    // HeelsToCollect1 at 15, the gate opens on the heel picked up while the counter reads 15. A
    // count left at 0 matches a heel picked up while the counter is still 0.
    if (AI_HeelsCounter == HeelsToCollect1) UnlockFirstGate();
    if (AI_HeelsCounter == HeelsToCollect2) UnlockSecondGate();
    if (AI_HeelsCounter == HeelsToCollect3) UnlockThirdGate();
}

void RivalRacer::UnlockFirstGate() {
    GateUnlocked = true;
    if (Shoe1) ShoeScale15_1 = Shoe1->transform().localScale();
    if (Shoe2) ShoeScale15_2 = Shoe2->transform().localScale();
    OpenGateDoors(Gates, 1);
    if (GameObject* trigger = At(TirggerGates, TriggerGateIndex)) trigger->SetActive(true);
    // The agent stays off until ActiveAi_NavMesh, since the approach and the slide write her
    // position themselves and an active agent would steer the same transform.
    if (Agent) Agent->SetEnabled(false);
    if (Game_Manager* race = Game_Manager::instance.get(); race && HidesGateLabels())
        DisableLabel(race->GatePercent);
    // The route jumps to the next platform's entry now, but is not followed until CollectHeels
    // takes over again after the slide.
    WayPointIndex = SecondPlatIndex;
    // The approach reads StartSlideAI_Index every frame, so raising it at once would send her to
    // the second slide's start. The delay leaves 4 seconds to reach the first one, and the test
    // for 0 keeps the index from being raised twice.
    if (StartSlideAI_Index == 0) Invoke("NextPlatform", kNextPlatformDelay);
    if (NavMeshAgent* lift = GirlAgent()) ScaleAt15 = lift->baseOffset;
}

void RivalRacer::UnlockSecondGate() {
    if (Agent) Agent->SetEnabled(false);
    if (Game_Manager* race = Game_Manager::instance.get(); race && HidesGateLabels())
        DisableLabel(race->GatePercent2);
    OpenGateDoors(Gates, 2);
    // Set before MoveTowardsSecondSlide, because StepTowardSlideStart clears it when she is
    // already within reach of the start; setting it afterwards would undo that.
    GateUnlocked = true;
    FirstSlide = false;
    SecondSlide = true;
    MoveTowardsSecondSlide();
    WayPointIndex = ThirdPlatIndex;
    if (NavMeshAgent* lift = GirlAgent()) ScaleAt15 = lift->baseOffset;
    if (GameObject* trigger = At(TirggerGates, 1)) trigger->SetActive(true);
}

// The third gate hides the second gate's label: the third label stays as it is.
void RivalRacer::UnlockThirdGate() {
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

// Hands control from the slide back to the route. With StartSlide down, the next AI_Movement also
// returns the first ramp to 0.
void RivalRacer::ActiveAi_NavMesh() {
    if (Agent) Agent->SetEnabled(true);
    StartSlide = false;
    SetAnimatorBool(*this, "Idle", false);
    LegsDefault();
    CollectHeels = true;
}

void RivalRacer::DisableGateUnlocked() {
    GateUnlocked = false;
}

void RivalRacer::NextPlatform() {
    ++StartSlideAI_Index;
    ++TriggerGateIndex;
}

void RivalRacer::LegsStrech() {
    if (ik_AI) ik_AI->IKPositionWeight = 1;
}

void RivalRacer::LegsDefault() {
    if (ik_AI) ik_AI->IKPositionWeight = 0;
}

// Each frame takes away the fraction dt of what is left, so the weights fade ever more slowly:
// with dt at 0.02, a weight of 1 becomes 0.98, then 0.9604.
void RivalRacer::SlideinScontrol_AI() {
    FullBodyBipedIK* ik = ik_AI.get();
    if (!ik) return;
    const float dt = time().deltaTime;
    ik->leftFootPositionWeight = Mathf::Lerp(ik->leftFootPositionWeight, 0, dt);
    ik->rightFootPositionWeight = Mathf::Lerp(ik->rightFootPositionWeight, 0, dt);
}

// Over half a second each heel loses up to 0.8 of its height at the first gate unlock.
Routine RivalRacer::ShowScalwDown() {
    const float startTime = time().time;
    Vector3 LS = Shoe1 ? Shoe1->transform().localScale() : Vector3(0);
    Vector3 LS2 = Shoe2 ? Shoe2->transform().localScale() : Vector3(0);
    while (time().time < startTime + 0.5f) {
        const float t = time().time - startTime;
        // The starting height is read anew each pass, so a heel picked up meanwhile still shows.
        // With ShoeNewScale1.y at 1.5 and ShoeScale15_1.y at 1, the height goes from 1.5 at t = 0
        // toward 0.7 at t = 0.5.
        LS.y = ShoeNewScale1.y + (-1.6f * ShoeScale15_1.y) * t;
        LS2.y = ShoeNewScale2.y + (-1.6f * ShoeScale15_2.y) * t;
        if (Shoe2) Shoe2->transform().SetLocalScale(LS2);
        if (Shoe1) Shoe1->transform().SetLocalScale(LS);
        // The clock moves on between frames, so without this wait the loop would never see its
        // half second pass.
        co_await NextFrame();
    }
    co_await NextFrame();
}

// The second and third slides share one ramp: it rises through either and is 0 while
// neither runs.
void RivalRacer::SecindSlideAI() {
    const float dt = time().deltaTime;
    if (!SecondSlide) {
        // ThirdSlideAI runs after this in the same frame. An unconditional reset would throw away
        // its progress each time and hold the ramp near 0.
        if (!ThirdSlide) movementTime2 = 0;
        return;
    }
    movementTime2 = Mathf::Clamp01(movementTime2 + kRampPerSecond * dt);
    StartSlide = false;
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, 1);
    rival::StepToward(me, slideEnd, Speed * dt);
    rival::FaceToward(me, slideEnd);
    const float d = rival::DistanceTo(me, slideEnd);
    if (d < FinalPosDistance && TwoSlidesLevel) {
        MoveTowardsFinalPos = true;
    } else if (ThreeSlidesLevel) {
        // Dropping the flag makes this branch run once per unlock. MoveTowardsThirdSlide takes the
        // first step, and AI_Movement continues the approach while GateUnlocked lasts, which the
        // second timer limits to 4.5 s.
        SecondSlide = false;
        MoveTowardsThirdSlide();
        Invoke("ActiveAi_NavMesh", NavMeshActiveTime2);
        Invoke("DisableGateUnlocked", kGateApproachLimit);
    }
    if (ShoesWearing()) SecondSlideWear();
}

void RivalRacer::ThirdSlideAI() {
    const float dt = time().deltaTime;
    if (!ThirdSlide) {
        if (!SecondSlide) movementTime2 = 0;
        return;
    }
    movementTime2 = Mathf::Clamp01(movementTime2 + kRampPerSecond * dt);
    StartSlide = false;
    ThirdSlideFrame();
    Transform& me = transform();
    GameObject* slideEnd = At(TargetPositionsAI, 2);
    rival::StepToward(me, slideEnd, Speed * dt);
    rival::FaceToward(me, slideEnd);
    if (rival::DistanceTo(me, slideEnd) < FinalPosDistance) {
        // Update tests MoveTowardsFinalPos after this method, so the walk to the stage starts in
        // the same frame the slide ends.
        ThirdSlide = false;
        MoveTowardsFinalPos = true;
    }
    // Here the window number only says whether to wear: each matching frame takes the same
    // ShoesIncValue.
    if (ShoesWearing() && rival::WearWindow(movementTime2, kSlideWindows) > 0) Wear(ShoesIncValue);
}

// One frame's step toward slide start `index`; the gate approach walks the rest while
// GateUnlocked stays set. Close enough, the slide (`slide`) takes over at once.
void RivalRacer::StepTowardSlideStart(int index, bool& slide) {
    // The flag comes in by reference, so one routine can start either the second or the third
    // slide.
    Transform& me = transform();
    GameObject* slideStart = At(StartSlide_AI, index);
    rival::StepToward(me, slideStart, Speed * time().deltaTime);
    if (slideStart && rival::DistanceTo(me, slideStart) < kSlideStartReach) {
        GateUnlocked = false;
        slide = true;
        StartSlide = false;
    }
}

void RivalRacer::StepTowardSecondSlide(int index) {
    StepTowardSlideStart(index, SecondSlide);
}

void RivalRacer::MoveTowardsThirdSlide() {
    // Stored as well as passed on, so that AI_Movement heads for the third start in the frames
    // that follow.
    StartSlideAI_Index = 2;
    StepTowardSlideStart(2, ThirdSlide);
}

// The first racer to finish decides the run: a rival who gets here first loses it for the
// player.
void RivalRacer::ClaimTheFinish() {
    if (Userprefs::isGameEnd) return;
    // Set before the event is sent, so a later call returns at the test above and the failure is
    // reported once.
    Userprefs::isGameEnd = true;
    Userprefs::isWin = false;
    GAManager::Instance()->NewDesignEvent(
        LevelEventId(world().GetActiveScene().buildIndex, LevelEvent::Fail));
}

}  // namespace hs
