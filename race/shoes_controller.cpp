#include "race/shoes_controller.h"

#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/collider.h"
#include "race/ai_controller.h"
#include "race/ai_controller2.h"
#include "race/character_movements.h"
#include "race/game_manager.h"
#include "race/player_ai_controller.h"

namespace hs {

HS_COMPONENT(Shoes_Controller) {
    t.field("Shoe1", &Shoes_Controller::Shoe1);
    t.field("Shoe2", &Shoes_Controller::Shoe2);
    t.field("ShoeDefaultScale1", &Shoes_Controller::ShoeDefaultScale1);
    t.field("ShoeDefaultScale2", &Shoes_Controller::ShoeDefaultScale2);
    t.field("Pa", &Shoes_Controller::Pa);
    t.field("ik", &Shoes_Controller::ik);
    t.field("ShoeIncValue", &Shoes_Controller::ShoeIncValue);
    t.field("HeelsToCollect", &Shoes_Controller::HeelsToCollect);
    t.field("agent", &Shoes_Controller::agent);
    t.field("AIFellDown", &Shoes_Controller::AIFellDown);
    t.op("ShoeScale", &Shoes_Controller::ShoeScale);
    t.op("StartScale", &Shoes_Controller::StartScale);
    t.op("LegsStrech", &Shoes_Controller::LegsStrech);
    t.op("LegsDefault", &Shoes_Controller::LegsDefault);
    t.op("SlideinScontrol", &Shoes_Controller::SlideinScontrol);
    t.op("Ai_GetUp", &Shoes_Controller::Ai_GetUp);
    t.op("Ai2_GetUp", &Shoes_Controller::Ai2_GetUp);
    t.op("ShoesDefaultLength", &Shoes_Controller::ShoesDefaultLength);
    t.op("ShoesDefaultLength2", &Shoes_Controller::ShoesDefaultLength2);
    t.op("StopFalling", &Shoes_Controller::StopFalling);
    t.op("EnableMovement", &Shoes_Controller::EnableMovement);
    t.op("ResetGateCounter", &Shoes_Controller::ResetGateCounter);
    t.op("ResetAllPositions", &Shoes_Controller::ResetAllPositions);
}

namespace {

// Heel growth moves at most this many local-scale units per second: in practice the whole
// step is taken in the frame of the pickup.
constexpr float kShoeGrowthRate = 500;
constexpr float kLiftPerHeel = 0.15f;
// A rival knocked down past her first gate restarts on the second platform's route.
constexpr int kRestartHeels = 14;
constexpr int kRival1RestartPoint = 15;
constexpr int kRival2RestartPoint = 12;
constexpr float kRivalGetUpSpeed = 20;
constexpr float kShoesResetDelay = 0.1f;
constexpr float kGetUpDelay = 1;
constexpr float kStopFallingDelay = 0.1f;
constexpr float kSteeringBackDelay = 2.5f;

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

void SetLocalScale(const Ref<GameObject>& go, const Vector3& scale) {
    if (go) go->transform().SetLocalScale(scale);
}

NavMeshAgent* AgentOf(const Ref<GameObject>& go) {
    return go ? go->GetComponent<NavMeshAgent>() : nullptr;
}

// The animator of the player's model: the first child of her slide driver's object.
Animator* PlayerModelAnimator() {
    PlayerAI_Controller* pa = PlayerAI_Controller::instance.get();
    if (!pa || pa->transform().childCount() == 0) return nullptr;
    return pa->transform().GetChild(0)->gameObject().GetComponent<Animator>();
}

void SetPlayerSteering(bool on) {
    PlayerAI_Controller* pa = PlayerAI_Controller::instance.get();
    if (!pa) return;
    if (auto* steering = pa->GetComponent<CharacterMovements>()) steering->SetEnabled(on);
}

// A rival gets up: feet back under her and walking at full speed again.
void GetUp(Component* rival) {
    if (!rival) return;
    if (auto* anim = rival->GetComponent<Animator>()) {
        anim->applyRootMotion = false;
        anim->SetBool("Fell Down", false);
    }
    if (auto* a = rival->GetComponent<NavMeshAgent>()) a->speed = kRivalGetUpSpeed;
}

// A rival falls: she lies down, stops, leaves a heap of heels where the level puts it and
// loses her shoes (they come back with her next heel).
template <class Rival>
void KnockDown(Game_Manager& gm, Rival& rival) {
    if (auto* anim = rival.template GetComponent<Animator>()) {
        anim->applyRootMotion = true;
        anim->SetBool("Fell Down", true);
    }
    if (auto* a = rival.template GetComponent<NavMeshAgent>()) a->speed = 0;
    if (gm.AI_HeelsChunk && gm.AIHeelsPosition) {
        const Transform& at = gm.AIHeelsPosition->transform();
        gm.world().Instantiate(gm.AI_HeelsChunk, at.position(), at.rotation());
    }
    SetActive(rival.Shoe1, false);
    SetActive(rival.Shoe2, false);
}

// A fallen rival's body sinks to the ground and she goes back on her route: to the start, or
// past her first gate to the second platform's restart point. Once her second gate has opened
// for her, that point lies behind her (on the third platform, or on her way to the stage), and
// her agent would walk her back up the course to it: she keeps her place and her gate count,
// and loses only her shoes and her tally.
template <class Rival>
void SendBack(Rival& rival, int restartPoint) {
    if (auto* a = rival.template GetComponent<NavMeshAgent>()) a->baseOffset = 0;
    if (rival.AI_HeelsCounter > rival.HeelsToCollect2) return;
    if (rival.FirstGateCleared) {
        rival.WayPointIndex = restartPoint;
        rival.AI_HeelsCounter = kRestartHeels;
    } else {
        rival.WayPointIndex = 0;
        rival.AI_HeelsCounter = 0;
    }
}

}  // namespace

void Shoes_Controller::Start() {
    agent = GetComponent<NavMeshAgent>();
    if (Shoe1) ShoeDefaultScale1 = Shoe1->transform().localScale();
    if (Shoe2) ShoeDefaultScale2 = Shoe2->transform().localScale();
    if (!instance) instance = this;
}

void Shoes_Controller::ShoeScale() {
    Game_Manager* gm = Game_Manager::instance.get();
    const int counted = gm ? gm->ShoesCounter : 0;  // heels since the last gate, without this one

    // The shoes may be hidden after a fall: the next heel brings them back.
    SetActive(Shoe1, true);
    SetActive(Shoe2, true);
    const float maxStep = kShoeGrowthRate * time().deltaTime;
    for (const Ref<GameObject>* shoe : {&Shoe1, &Shoe2}) {
        if (!*shoe) continue;
        Transform& t = (*shoe)->transform();
        const Vector3 target = t.localScale() + Vector3(0, ShoeIncValue, 0);
        t.SetLocalScale(Vec::MoveTowards(t.localScale(), target, maxStep));
    }
    NavMeshAgent* bodyAgent = AgentOf(Pa);
    if (bodyAgent) bodyAgent->baseOffset += kLiftPerHeel;

    if (!gm) return;
    if (HeelsToCollect == counted) {
        world().log().Info("Gate Should Open");
        if (gm->GatesCounter == 0) gm->GatesCounter = 1;
        // The slide driver switches the body's agent back on after the slide.
        if (bodyAgent) bodyAgent->SetEnabled(false);
    }
    if (counted == 12 && gm->FirstGateClear) gm->GatesCounter += 1;
}

void Shoes_Controller::StartScale() {
    StartRoutine(SlideinScontrolRoutine());
}

Routine Shoes_Controller::SlideinScontrolRoutine() {
    SlideinScontrol();
    co_return;
}

void Shoes_Controller::LegsStrech() {
    if (ik) ik->IKPositionWeight = 1;
}

void Shoes_Controller::LegsDefault() {
    if (ik) ik->IKPositionWeight = 0;
}

void Shoes_Controller::SlideinScontrol() {
    PlayerAI_Controller* pa = PlayerAI_Controller::instance.get();
    if (!pa || !pa->GateOpend || !ik) return;
    ik->IKPositionWeight = 1 - Mathf::Clamp01(pa->GetCurveValue());
}

void Shoes_Controller::OnTriggerEnter(Collider& other) {
    Game_Manager* gm = Game_Manager::instance.get();
    if (!gm) return;
    const GameObject& who = other.gameObject();

    // Rule A: the first rival bumps into a player with at least as many heels and falls.
    if (who.CompareTag("Ai_Girl") && gm->YellowCounter >= gm->PurpleCounter) {
        if (AI_Controller* r1 = AI_Controller::instance.get()) {
            KnockDown(*gm, *r1);
            Invoke("ShoesDefaultLength", kShoesResetDelay);
            AIFellDown = true;
            SendBack(*r1, kRival1RestartPoint);
            gm->PurpleCounter = 0;
            Invoke("Ai_GetUp", kGetUpDelay);
        }
    }
    // Rule B: the same for the second rival.
    if (who.CompareTag("Ai_Girl2") && gm->YellowCounter >= gm->OrangeCounter) {
        if (Ai_Controller2* r2 = Ai_Controller2::instance.get()) {
            KnockDown(*gm, *r2);
            Invoke("ShoesDefaultLength2", kShoesResetDelay);
            SendBack(*r2, kRival2RestartPoint);
            gm->OrangeCounter = 0;
            Invoke("Ai2_GetUp", kGetUpDelay);
        }
    }
    // Rule C: the first rival has at least as many heels (after rule A, a knocked-down rival
    // has none): the player falls. The second rival never topples her.
    if (who.CompareTag("Ai_Girl") && gm->PurpleCounter >= gm->YellowCounter) TopplePlayer();
}

void Shoes_Controller::TopplePlayer() {
    if (Animator* model = PlayerModelAnimator()) {
        model->applyRootMotion = true;
        model->SetBool("Falling", true);
    }
    SetPlayerSteering(false);
    Invoke("StopFalling", kStopFallingDelay);
    Invoke("EnableMovement", kSteeringBackDelay);
    if (CharacterMovements* cm = CharacterMovements::Instance.get())
        if (cm->_cont) cm->_cont->SetFloat("Speed", 0);
    if (agent) agent->baseOffset = 0;
    SetLocalScale(Shoe1, ShoeDefaultScale1);
    SetLocalScale(Shoe2, ShoeDefaultScale2);
    if (Game_Manager* gm = Game_Manager::instance.get()) gm->ShoesCounter = 0;
    SetActive(Shoe1, false);
    SetActive(Shoe2, false);
}

void Shoes_Controller::Update() {
    if (!AIFellDown) return;
    world().log().Info("fell Down");
    // Her route points become her pickups again (a taken one came back "Untagged").
    AI_Controller* r1 = AI_Controller::instance.get();
    if (!r1) return;
    const size_t n = r1->WayPoints.size();
    for (size_t i = 0; i < n; ++i) {
        if (r1->WayPoints[i]) r1->WayPoints[i]->tag = "Purple";
        if (i + 1 == n) AIFellDown = false;
    }
}

void Shoes_Controller::StopFalling() {
    if (Animator* model = PlayerModelAnimator()) {
        model->SetBool("Falling", false);
        model->applyRootMotion = false;
    }
}

void Shoes_Controller::EnableMovement() {
    SetPlayerSteering(true);
}

void Shoes_Controller::Ai_GetUp() {
    GetUp(AI_Controller::instance.get());
}

void Shoes_Controller::Ai2_GetUp() {
    GetUp(Ai_Controller2::instance.get());
}

void Shoes_Controller::ShoesDefaultLength() {
    if (AI_Controller* r1 = AI_Controller::instance.get()) {
        SetLocalScale(r1->Shoe1, r1->DefaultShoeScale1);
        SetLocalScale(r1->Shoe2, r1->DefaultShoeScale2);
    }
}

void Shoes_Controller::ShoesDefaultLength2() {
    if (Ai_Controller2* r2 = Ai_Controller2::instance.get()) {
        SetLocalScale(r2->Shoe1, r2->DefaultShoeScale1);
        SetLocalScale(r2->Shoe2, r2->DefaultShoeScale2);
    }
}

void Shoes_Controller::ResetGateCounter() {
    if (Game_Manager* gm = Game_Manager::instance.get()) gm->ShoesCounter = 0;
}

void Shoes_Controller::ResetAllPositions() {
    for (const Ref<GameObject>* shoe : {&Shoe1, &Shoe2})
        if (*shoe) {
            Transform& t = (*shoe)->transform();
            t.SetLocalScale(t.localScale() + Vector3(0, 0.0035f, 0));
        }
}

}  // namespace hs
