#include "race/collision_detect.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/ui/text.h"
#include "race/ai_controller.h"
#include "race/ai_controller2.h"
#include "race/character_movements.h"
#include "race/game_manager.h"
#include "race/player_ai_controller.h"
#include "race/shoes_controller.h"

namespace hs {

HS_COMPONENT(Collision_Detect) {
    t.field("Heels_Id", &Collision_Detect::Heels_Id);
    t.op("GateChunkEnable_FirstPlatform", &Collision_Detect::GateChunkEnable_FirstPlatform);
    t.op("GateChunkEnable_SecondPlatform", &Collision_Detect::GateChunkEnable_SecondPlatform);
    t.op("GateChunkEnable_ThirdPlatform", &Collision_Detect::GateChunkEnable_ThirdPlatform);
    t.op("ShoesPickFalse", &Collision_Detect::ShoesPickFalse);
    t.op("ReSpawn_Player", &Collision_Detect::ReSpawn_Player);
    t.op("ReSpawn_AI", &Collision_Detect::ReSpawn_AI);
    t.op("Shoes2Activate", &Collision_Detect::Shoes2Activate);
    t.op("LevelCompletedUI", &Collision_Detect::LevelCompletedUI);
    t.op("TRG", &Collision_Detect::TRG);
    t.op("TagChangeOnHit", &Collision_Detect::TagChangeOnHit);
}

namespace {

// The heel lift is cleared again almost at once (or when she leaves the pickup).
constexpr float kPickedUpFlagTime = 0.0001f;
constexpr float kPickupReturnTime = 7;
constexpr float kNextPickupsDelay = 1;
constexpr float kCompletePanelDelay = 4;
constexpr int kLabelHiddenAbove = 100;
// TRG opens the first gate after this many heels.
constexpr int kTrgGateHeels = 14;
// The player's wider reach once a gate is open, so she does not miss its trigger.
constexpr float kGateReachRadius = 1;
// Where the first gate puts the player before the slide driver takes her from the next frame.
const Vector3 kFirstGateSpot{-110.6f, -8.32f, 61.059f};

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

template <class T>
T* ComponentOf(const Component* owner) {
    return owner ? owner->GetComponent<T>() : nullptr;
}

template <class T>
T* ComponentOf(const Ref<GameObject>& go) {
    return go ? go->GetComponent<T>() : nullptr;
}

void SetSteering(Component* onPlayer, bool on) {
    if (auto* steering = ComponentOf<CharacterMovements>(onPlayer)) steering->SetEnabled(on);
}

void WidenPlayerReach(Shoes_Controller* sc) {
    if (auto* cc = ComponentOf<CharacterController>(sc)) cc->radius = kGateReachRadius;
}

// Adds one heel's points to a gate (when `counts`) and hides its label once above 100; the
// test runs even when nothing was added, so a preset above 100 hides the label too.
void AddGatePercent(bool counts, int heelValue, int& gateValue, const Ref<Text>& label) {
    if (counts) {
        gateValue += heelValue;
        if (label) label->text = std::to_string(gateValue) + "%";
    }
    if (gateValue > kLabelHiddenAbove && label) label->SetEnabled(false);
}

}  // namespace

void Collision_Detect::OnTriggerEnter(Collider& other) {
    const std::string& racer = other.gameObject().tag;
    // Each rule is tested on its own; in practice one matches. A rule may deactivate this
    // object or re-tag things, so the own tag is read afresh for every rule.
    const GameObject& self = gameObject();
    if (racer == "Player" && self.CompareTag("Yellow")) PlayerTakesHeel();
    if (racer == "Player" && self.CompareTag("Gate")) PlayerEntersGate();
    if (racer == "Player" && self.CompareTag("Stage")) PlayerWins();
    if (racer == "Ai_Girl" && self.CompareTag("Stage")) FirstRivalWins();
    if (racer == "Ai_Girl2" && self.CompareTag("Stage")) SecondRivalWins();
    if (racer == "Ai_Girl" && self.CompareTag("Purple"))
        if (AI_Controller* r1 = AI_Controller::instance.get())
            if (Game_Manager* gm = Game_Manager::instance.get())
                RivalTakesHeel(*r1, gm->PurpleCounter);
    if (racer == "Ai_Girl2" && self.CompareTag("Pink"))
        if (Ai_Controller2* r2 = Ai_Controller2::instance.get())
            if (Game_Manager* gm = Game_Manager::instance.get())
                RivalTakesHeel(*r2, gm->OrangeCounter);
    if (racer == "Ai_Girl" && self.CompareTag("AIGate"))
        if (AI_Controller* r1 = AI_Controller::instance.get()) RivalEntersGate(*r1);
    if (racer == "Ai_Girl2" && self.CompareTag("AIGate"))
        if (Ai_Controller2* r2 = Ai_Controller2::instance.get()) RivalEntersGate(*r2);
}

void Collision_Detect::OnTriggerExit(Collider& other) {
    Game_Manager* gm = Game_Manager::instance.get();
    if (!gm || !other.gameObject().CompareTag("Player")) return;
    if (gameObject().CompareTag("Yellow")) {
        gm->ShoesPickedUp = false;
        gm->YellowCounter += 1;
    }
    if (gameObject().CompareTag("Gate")) gm->GateNumber += 1;
}

// Rule 1: the player takes a heel.
void Collision_Detect::PlayerTakesHeel() {
    Game_Manager* gm = Game_Manager::instance.get();
    Shoes_Controller* sc = Shoes_Controller::instance.get();
    if (!gm || !sc) return;
    gm->YellowCounter += 1;
    gm->ShoesPickedUp = true;
    Invoke("ShoesPickFalse", kPickedUpFlagTime);
    sc->ShoeScale();  // sees ShoesCounter without this heel
    gm->ShoesCounter += 1;
    GateChunkEnable_FirstPlatform();
    GateChunkEnable_SecondPlatform();
    GateChunkEnable_ThirdPlatform();
    gameObject().SetActive(false);
    if (Heels_Id == 0) Invoke("ReSpawn_Player", kPickupReturnTime);
    if (gm->ShoesCounter >= sc->HeelsToCollect) {
        gm->RemoveGate();
        if (gm->GatesCounter == 1) SetActive(gm->Trigger_Gate, true);
        if (gm->GatesCounter == 2) SetActive(gm->Trigger_Gate2, true);
        WidenPlayerReach(sc);
    }
}

// Rule 2: the player enters an open gate and the slide driver takes her down the slide.
void Collision_Detect::PlayerEntersGate() {
    Game_Manager* gm = Game_Manager::instance.get();
    Shoes_Controller* sc = Shoes_Controller::instance.get();
    PlayerAI_Controller* pa = PlayerAI_Controller::instance.get();
    CharacterMovements* cm = CharacterMovements::Instance.get();
    if (!gm || !sc || !pa || !cm) return;
    pa->GateOpend = true;
    gm->FirstGateClear = true;
    sc->StartScale();
    cm->AllowMove = false;
    Invoke("Shoes2Activate", kNextPickupsDelay);
    sc->LegsStrech();
    if (cm->_cont) cm->_cont->SetFloat("Speed", 0);
    if (sc->Pa) sc->Pa->transform().SetLocalEulerAngles(Vector3(0, 0, 0));
    gm->ShoesCounter = 0;
    if (gm->GatesCounter == 1 && sc->Pa) sc->Pa->transform().SetPosition(kFirstGateSpot);
    // The gate is behind her now: its percentage would hang over her on the slide.
    const Ref<Text>* passed[] = {&gm->GatePercent, &gm->GatePercent2, &gm->GatePercent3};
    if (gm->GatesCounter >= 1 && gm->GatesCounter <= 3)
        if (Text* label = passed[gm->GatesCounter - 1]->get()) label->SetEnabled(false);
}

// Rule 3: the player reaches the stage first.
void Collision_Detect::PlayerWins() {
    Game_Manager* gm = Game_Manager::instance.get();
    if (!gm) return;
    SetActive(gm->DefaultCanvas, false);
    SetSteering(PlayerAI_Controller::instance.get(), false);
    if (auto* a = ComponentOf<NavMeshAgent>(AI_Controller::instance.get())) a->speed = 0;
    if (gm->Player)
        if (auto* anim = gm->Player->GetComponentInChildren<Animator>()) {
            anim->SetBool("Dancing", true);
            anim->applyRootMotion = true;
        }
    SetActive(gm->AI1, false);
    SetActive(gm->AI2, false);
    Invoke("LevelCompletedUI", kCompletePanelDelay);
    if (gm->Player) gm->Player->transform().SetLocalEulerAngles(Vector3(0, 200, 0));
    gm->LevelCompleted = true;
}

// Rule 4: the first rival reaches the stage first.
void Collision_Detect::FirstRivalWins() {
    Game_Manager* gm = Game_Manager::instance.get();
    AI_Controller* r1 = AI_Controller::instance.get();
    if (!gm || !r1) return;
    SetActive(gm->LevelFialed_Panel, true);
    SetActive(gm->DefaultCanvas, false);
    if (auto* a = ComponentOf<NavMeshAgent>(r1)) a->SetEnabled(false);
    PlayerAI_Controller* pa = PlayerAI_Controller::instance.get();
    SetSteering(pa, false);
    if (pa) pa->SetEnabled(false);
    if (Ai_Controller2* r2 = Ai_Controller2::instance.get()) {
        if (auto* a = ComponentOf<NavMeshAgent>(r2)) a->speed = 0;
        r2->CollectHeels = false;
    }
    if (auto* anim = ComponentOf<Animator>(gm->AI1)) anim->SetBool("Dancing", true);
    if (auto* r2 = ComponentOf<Ai_Controller2>(gm->AI2)) r2->SetEnabled(false);
    SetActive(gm->AI2, false);
    r1->LevelCompleted = true;
}

// Rule 5: the second rival reaches the stage first. Only the joystick is switched off: a
// player already walking to the stage still arrives.
void Collision_Detect::SecondRivalWins() {
    Game_Manager* gm = Game_Manager::instance.get();
    if (!gm) return;
    SetActive(gm->LevelFialed_Panel, true);
    SetActive(gm->DefaultCanvas, false);
    auto* agent = ComponentOf<NavMeshAgent>(Ai_Controller2::instance.get());
    if (agent) agent->SetEnabled(false);
    SetSteering(PlayerAI_Controller::instance.get(), false);
    if (agent) agent->speed = 0;
    SetActive(gm->AI1, false);
}

// Rules 6 and 7: a rival takes one of her heels; it comes back "Untagged" 7 seconds later.
template <class Rival>
void Collision_Detect::RivalTakesHeel(Rival& rival, int& tally) {
    rival.ShowScaleAI();  // sees her counter without this heel
    gameObject().SetActive(false);
    Invoke("ReSpawn_AI", kPickupReturnTime);
    rival.AI_HeelsCounter += 1;
    tally += 1;
}

// Rules 8 and 9: a rival passes her gate trigger on the way to her first slide.
template <class Rival>
void Collision_Detect::RivalEntersGate(Rival& rival) {
    rival.LegsStrech();
    rival.transform().SetLocalEulerAngles(Vector3(0, 0, 0));
    if (auto* anim = rival.template GetComponent<Animator>()) anim->SetBool("Idle", true);
    if (!rival.TirggerGates.empty())
        if (auto* box = ComponentOf<BoxCollider>(rival.TirggerGates[0])) box->isTrigger = false;
    rival.FirstGateCleared = true;
}

void Collision_Detect::GateChunkEnable_FirstPlatform() {
    if (Game_Manager* gm = Game_Manager::instance.get())
        AddGatePercent(true, gm->HeelValue, gm->GateValue, gm->GatePercent);
}

void Collision_Detect::GateChunkEnable_SecondPlatform() {
    if (Game_Manager* gm = Game_Manager::instance.get())
        AddGatePercent(gm->FirstGateClear, gm->HeelValue2, gm->GateValue2, gm->GatePercent2);
}

void Collision_Detect::GateChunkEnable_ThirdPlatform() {
    if (Game_Manager* gm = Game_Manager::instance.get())
        AddGatePercent(gm->GateNumber == 4, gm->HeelValue3, gm->GateValue3, gm->GatePercent3);
}

void Collision_Detect::ShoesPickFalse() {
    if (Game_Manager* gm = Game_Manager::instance.get()) gm->ShoesPickedUp = false;
}

void Collision_Detect::ReSpawn_Player() {
    gameObject().SetActive(true);
}

void Collision_Detect::ReSpawn_AI() {
    gameObject().SetActive(true);
    // Not hers again until she is knocked down and her route is re-tagged.
    gameObject().tag = "Untagged";
}

void Collision_Detect::Shoes2Activate() {
    if (Game_Manager* gm = Game_Manager::instance.get()) SetActive(gm->ShoesGroup2, true);
}

void Collision_Detect::LevelCompletedUI() {
    if (Game_Manager* gm = Game_Manager::instance.get()) SetActive(gm->LevelComplete_Panel, true);
}

void Collision_Detect::TRG() {
    Game_Manager* gm = Game_Manager::instance.get();
    Shoes_Controller* sc = Shoes_Controller::instance.get();
    if (!gm || !sc) return;
    gm->ShoesCounter += 1;
    sc->ShoeScale();
    gameObject().SetActive(false);
    Invoke("ReSpawn_Player", kPickupReturnTime);
    if (gm->ShoesCounter > kTrgGateHeels) {
        world().log().Info("Gate Open");
        gm->RemoveGate();
        SetActive(gm->Trigger_Gate, true);
        WidenPlayerReach(sc);
    }
}

void Collision_Detect::TagChangeOnHit() {
    gameObject().tag = "Purple";
}

}  // namespace hs
