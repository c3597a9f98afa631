#include "race/ai_controller2.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "engine/animation/animator.h"
#include "race/rival_reflection.h"

namespace hs {

namespace {
constexpr float kHeelStep = 0.0025f;  // her heel growth and first and second slide wear
constexpr float kStageReach = 0.5f;   // she dances this close to her stage spot
constexpr int kDropWindows = 8;       // the last one drops heels without wearing hers
// Where her holder stays while she rides the third slide.
constexpr Vector3 kThirdSlideHolderAt{-258.51f, -1.88f, 17.71f};

// The shortest decimal text that reads back as the same value ("0.0375", "0").
// "<seconds>AI movement time", built on the stack: this line is logged on every frame of the
// first slide, which must not allocate.
constexpr std::string_view kMovementTimeText = "AI movement time";
}  // namespace

void Ai_Controller2::Start() {
    RivalRacer::Start();
    if (!instance) instance = this;
}

float Ai_Controller2::HeelStep() const {
    return kHeelStep;
}

void Ai_Controller2::FirstSlideFrame() {
    char line[48];
    char* end = std::to_chars(line, line + 32, movementTime).ptr;
    end = std::copy(kMovementTimeText.begin(), kMovementTimeText.end(), end);
    world().log().Info(std::string_view(line, static_cast<size_t>(end - line)));
}

float Ai_Controller2::FirstSlideWear(int) const {
    return kHeelStep;
}

void Ai_Controller2::SecondSlideWear() {
    const int window = rival::WearWindow(movementTime2, kDropWindows);
    if (window > 0) DropHeels();
    if (window > 0 && window < kDropWindows) Wear(kHeelStep);
}

void Ai_Controller2::ThirdSlideFrame() {
    if (AI_Holder) AI_Holder->transform().SetPosition(kThirdSlideHolderAt);
}

// She keeps the slide start index that NextPlatform left her.
void Ai_Controller2::MoveTowardsSecondSlide() {
    StepTowardSecondSlide(StartSlideAI_Index);
}

// She keeps following her stage spot, dancing while she is on it.
void Ai_Controller2::MoveToFinalPosition() {
    ClaimTheFinish();
    Transform& me = transform();
    GameObject* spot = WiningPoint_AI.get();
    rival::StepToward(me, spot, Speed * time().deltaTime);
    SecondSlide = false;
    if (!spot) return;
    const float d = rival::DistanceTo(me, spot);
    if (d > kStageReach) rival::FaceToward(me, spot);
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
    ReflectRival(t, ThirdSlideField::AfterDropShoesPos2);
}

}  // namespace hs
