#include "app/autopilot.h"

#include <cmath>
#include <set>
#include <vector>

#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace hs {

namespace {

// Starts whatever the scene offers to start, then wanders: enough to drive a menu or a level
// that no game-specific autopilot knows.
class GenericAutopilot : public Autopilot {
  public:
    explicit GenericAutopilot(double startRt) : startRt_(startRt) {}

    void Frame(World& world) override {
        PressNewStartButtons(world);
        // One turn every 8 seconds of unscaled time.
        constexpr double kTurnSeconds = 8.0;
        double angle = 2.0 * 3.14159265358979 * (world.time.realD - startRt_) / kTurnSeconds;
        world.input().SetJoystick(
            Vector2(static_cast<float>(std::sin(angle)), static_cast<float>(std::cos(angle))));
    }

  private:
    // Each start button is pressed once, as soon as it is active (menus may show it late).
    void PressNewStartButtons(World& world) {
        buttons_.clear();
        world.FindObjectsOfType(buttons_);
        pending_.clear();
        for (Button* b : buttons_)
            if (b->gameObject().name == "StartButton" && b->isActiveAndEnabled() &&
                pressed_.insert(b->GetInstanceID()).second)
                pending_.emplace_back(b);
        for (Ref<Button>& b : pending_)  // a press may destroy the others
            if (b) b->Press();
    }

    double startRt_;
    std::set<int> pressed_;
    std::vector<Button*> buttons_;  // kept to spare an allocation every frame
    std::vector<Ref<Button>> pending_;
};

}  // namespace

std::unique_ptr<Autopilot> MakeGenericAutopilot(World& world) {
    return std::make_unique<GenericAutopilot>(world.time.realD);
}

std::unique_ptr<Autopilot> PickAutopilot(World& world, std::string* name) {
    for (const AutopilotEntry& e : AutopilotRegistry()) {
        if (e.matches && e.matches(world)) {
            if (name) *name = e.name;
            return e.make(world);
        }
    }
    if (name) *name = "generic";
    return MakeGenericAutopilot(world);
}

}  // namespace hs
