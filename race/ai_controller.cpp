#include "race/ai_controller.h"

#include "engine/animation/animator.h"
#include "race/rival_reflection.h"

namespace hs {

namespace {
constexpr float kStageReach = 0.5f;  // she dances this close to her stage spot
constexpr int kSlideWindows = 7;
constexpr int kFirstDoubleWindow = 6;  // from here on her first slide wears two steps
}  // namespace

void AI_Controller::Start() {
    RivalRacer::Start();
    LevelCompleted = false;
    if (!instance) instance = this;
}

void AI_Controller::ResetHeelsCounter() {
    AI_HeelsCounter = 0;
}

float AI_Controller::FirstSlideWear(int window) const {
    return window >= kFirstDoubleWindow ? 2 * ShoesIncValue : ShoesIncValue;
}

void AI_Controller::SecondSlideWear() {
    if (rival::WearWindow(movementTime2, kSlideWindows) > 0) Wear(ShoesIncValue);
}

void AI_Controller::MoveTowardsSecondSlide() {
    StartSlideAI_Index = 1;
    StepTowardSecondSlide(1);
}

// She walks to her spot without turning to it, and stays there once she has arrived.
void AI_Controller::MoveToFinalPosition() {
    if (LevelCompleted) return;
    ClaimTheFinish();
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
    ReflectRival(t, ThirdSlideField::AfterSecondSlide);
    t.field("LevelCompleted", &AI_Controller::LevelCompleted);
    t.op("ResetHeelsCounter", &AI_Controller::ResetHeelsCounter);
}

}  // namespace hs
