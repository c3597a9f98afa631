// The race's bot for `heelsquad sim --autopilot`, the level designers' proof that a level can
// be won: it presses start, walks the player to her nearest yellow heel on the platform she is
// on (on to the next one as soon as she touches it) until her gate trigger opens, walks into that
// trigger, lets the slide carry her, and after the last slide walks to the finish trigger; on the
// level-complete panel it presses the button.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "engine/core/world.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/ui/button.h"
#include "race/character_movements.h"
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

class RaceAutopilot : public Autopilot {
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
        world.input().SetJoystick(Steer(world, *race, *player));
    }

  private:
    // A slide begins when the slide driver takes over.
    void CountSlides() {
        PlayerAI_Controller* slider = PlayerAI_Controller::instance.get();
        const bool sliding = slider && slider->GateOpend;
        if (sliding && !wasSliding_) ++slidesRidden_;
        wasSliding_ = sliding;
    }

    Vector2 Steer(World& world, Game_Manager& race, GameObject& player) {
        const Vector3 here = player.transform().position();
        if (wasSliding_ || race.LevelCompleted) return {0, 0};
        // After the last slide of the course: on to the finish.
        const PlayerAI_Controller* slider = PlayerAI_Controller::instance.get();
        const int slides = slider ? static_cast<int>(slider->slideTargets.size()) - 1 : 0;
        if (slidesRidden_ >= slides) return Toward(here, world.FindWithTag("FinalTrigger"));
        // The gate of the platform she is on, once it is open.
        if (race.GatesCounter > slidesRidden_)
            if (GameObject* gate = GateOnPlatform(world, race, here)) return Toward(here, gate);
        return TowardHeel(world, player, NearestUntouched(world, player));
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

    // The nearest heel on her platform that she is not already standing on. A heel she
    // touches counts at the next fixed step, before she moves again, so walking on to its
    // centre would waste a frame per heel: a long frame each on a slow phone.
    GameObject* NearestUntouched(World& world, GameObject& player) {
        const Vector3 here = player.transform().position();
        const auto* body = player.GetComponent<CharacterController>();
        const auto* steering = player.GetComponent<CharacterMovements>();
        // The reach is kept well inside her capsule: on a fast screen she walks a few frames
        // before the next fixed step, and must still touch the heel then.
        const float reach =
            body && steering ? body->radius - steering->WalkSpeed * world.time.fixedDeltaTime : 0;
        found_.clear();
        world.FindGameObjectsWithTag("Yellow", found_);
        GameObject* best = nullptr;
        float bestDistance = std::numeric_limits<float>::max();
        for (GameObject* candidate : found_) {
            const Vector3 at = candidate->transform().position();
            if (std::abs(at.y - here.y) > kSamePlatformHeight) continue;
            if (reach > 0 && Touches(*candidate, here, reach)) continue;
            const float d = Vec::Distance(Vector3(at.x, 0, at.z), Vector3(here.x, 0, here.z));
            if (d < bestDistance) bestDistance = d, best = candidate;
        }
        return best;
    }

    // Whether a circle of `reach` round her centre overlaps the heel's trigger seen from above.
    static bool Touches(GameObject& heel, const Vector3& here, float reach) {
        const auto* trigger = heel.GetComponent<Collider>();
        if (!trigger || !trigger->isTrigger || !trigger->isActiveAndEnabled()) return false;
        Vector3 min, max;
        trigger->GetWorldBounds(min, max);
        const float dx = std::max({min.x - here.x, 0.0f, here.x - max.x});
        const float dz = std::max({min.z - here.z, 0.0f, here.z - max.z});
        return dx * dx + dz * dz < reach * reach;
    }

    // Straight at the heel, unless a frame's walk from here would carry her right over it:
    // she walks at one speed, so on very long frames (a third of a second) she could step to
    // and fro across a heel for ever. Then she first steps aside, and lands on it from there.
    static Vector2 TowardHeel(World& world, GameObject& player, GameObject* heel) {
        const Vector3 here = player.transform().position();
        const Vector2 straight = Toward(here, heel);
        const auto* body = player.GetComponent<CharacterController>();
        const auto* steering = player.GetComponent<CharacterMovements>();
        const auto* trigger = heel ? heel->GetComponent<Collider>() : nullptr;
        if (!body || !steering || !trigger) return straight;
        Vector3 min, max;
        trigger->GetWorldBounds(min, max);
        const float reach = std::min(max.x - min.x, max.z - min.z) / 2 + body->radius;
        const float step = steering->WalkSpeed * world.time.deltaTime;
        const Vector3 to = heel->transform().position() - here;
        if (std::sqrt(to.x * to.x + to.z * to.z) >= step - reach) return straight;
        return Vector2(-straight.y, straight.x);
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

}  // namespace

// Called from the layer's list of types (race/register_race.cpp).
void RegisterRaceAutopilot() {
    RegisterAutopilot(
        "race", [](World& w) { return HasRaceManager(w); },
        [](World&) { return std::make_unique<RaceAutopilot>(); });
}

}  // namespace hs
