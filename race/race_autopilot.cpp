// The race's bot for `heelsquad sim --autopilot`, the level designers' proof that a level can
// be won: it presses start, walks the player to her nearest yellow heel on the platform she is
// on until her gate trigger opens, walks into that trigger, lets the slide carry her, and after
// the last slide walks to the finish trigger; on the level-complete panel it presses the button.
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "cli/autopilot.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "race/game_manager.h"
#include "race/player_ai_controller.h"

namespace hs {
namespace {

constexpr const char* kStartButton = "Canvas/StartButton";
// Pickups further above or below than this are on another platform (platforms lie 10 apart;
// each heel lifts her a little).
constexpr float kSamePlatformHeight = 6;

bool PressButtonUnder(GameObject* root) {
    if (!root || !root->activeInHierarchy()) return false;
    Button* button = root->GetComponentInChildren<Button>();
    if (!button) return false;
    button->Press();
    return true;
}

// Walks the objects rather than the component list: this runs from the scene-loaded hook,
// while the component list may still hold the previous scene's components.
bool HasRaceManager(const World& world) {
    for (const auto& go : world.objects())
        if (go && !go->isMarkedForDestroy() && go->GetComponent<Game_Manager>()) return true;
    return false;
}

class RaceAutopilot : public cli::Autopilot {
  public:
    void Frame(World& world) override {
        // Wait for the scene's first frame, so the race managers have started before the press.
        if (world.time.frameCount < 1) return;
        if (!started_) started_ = PressButtonUnder(world.Find(kStartButton));
        Game_Manager* race = Game_Manager::instance.get();
        GameObject* player = race && race->Player ? race->Player.get() : nullptr;
        if (!race || !player) return;
        if (!completePressed_ && race->LevelComplete_Panel)
            completePressed_ = PressButtonUnder(race->LevelComplete_Panel.get());
        CountSlides();
        world.input().SetJoystick(Steer(world, *race, player->transform().position()));
    }

  private:
    // A slide begins when the slide driver takes over.
    void CountSlides() {
        PlayerAI_Controller* slider = PlayerAI_Controller::instance.get();
        const bool sliding = slider && slider->GateOpend;
        if (sliding && !wasSliding_) ++slidesRidden_;
        wasSliding_ = sliding;
    }

    Vector2 Steer(World& world, Game_Manager& race, const Vector3& here) {
        if (wasSliding_ || race.LevelCompleted) return {0, 0};
        // After the last slide of the course: on to the finish.
        const PlayerAI_Controller* slider = PlayerAI_Controller::instance.get();
        const int slides = slider ? static_cast<int>(slider->slideTargets.size()) - 1 : 0;
        if (slidesRidden_ >= slides) return Toward(here, world.FindWithTag("FinalTrigger"));
        // The gate of the platform she is on, once it is open.
        if (race.GatesCounter > slidesRidden_)
            if (GameObject* gate = GateOnPlatform(world, race, here)) return Toward(here, gate);
        return Toward(here, Nearest(world, "Yellow", here));
    }

    // Gates one and two have their triggers on the race state; a third is found by its tag.
    GameObject* GateOnPlatform(World& world, Game_Manager& race, const Vector3& here) {
        GameObject* gate = slidesRidden_ == 0   ? race.Trigger_Gate.get()
                           : slidesRidden_ == 1 ? race.Trigger_Gate2.get()
                                                : Nearest(world, "Gate", here);
        return gate && gate->activeInHierarchy() ? gate : nullptr;
    }

    // The nearest active object with the tag on her platform.
    GameObject* Nearest(World& world, const char* tag, const Vector3& here) {
        found_.clear();
        world.FindGameObjectsWithTag(tag, found_);
        GameObject* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (GameObject* candidate : found_) {
            const Vector3 at = candidate->transform().position();
            if (std::abs(at.y - here.y) > kSamePlatformHeight) continue;
            const float d = Vec::Distance(Vector3(at.x, 0, at.z), Vector3(here.x, 0, here.z));
            if (d < bestDistance) bestDistance = d, best = candidate;
        }
        return best;
    }

    static Vector2 Toward(const Vector3& here, GameObject* target) {
        if (!target) return {0, 0};
        const Vector3 to = target->transform().position() - here;
        const Vector2 flat(to.x, to.z);
        const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
        return length > 1e-3f ? flat / length : Vector2(0, 0);
    }

    bool started_ = false;
    bool completePressed_ = false;
    bool wasSliding_ = false;
    int slidesRidden_ = 0;
    std::vector<GameObject*> found_;
};

[[maybe_unused]] const bool kRegistered = [] {
    cli::RegisterAutopilot(
        "race", [](World& w) { return HasRaceManager(w); },
        [](World&) { return std::make_unique<RaceAutopilot>(); });
    return true;
}();

}  // namespace
}  // namespace hs
