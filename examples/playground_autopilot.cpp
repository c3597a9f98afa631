// The playground's bot for `heelsquad sim --autopilot`: it presses the start button once play
// can begin, then steers the joystick round a square, one side every two seconds of game time.
#include <cmath>
#include <memory>
#include <string>

#include "app/autopilot.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace hs {

namespace {

constexpr const char* kPlaygroundScene = "playground";
constexpr const char* kStartButton = "Canvas/StartButton";
constexpr float kSideSeconds = 2;

class PlaygroundAutopilot : public Autopilot {
  public:
    void Frame(World& world) override {
        // Wait for the scene's first frame, so the match manager has started before the press.
        if (world.time.frameCount < 1) return;
        if (!pressed_) {
            pressed_ = true;
            GameObject* go = world.Find(kStartButton);
            Button* start = go ? go->GetComponent<Button>() : nullptr;
            if (!start) {
                world.log().Error(std::string("playground autopilot: no button at ") +
                                  kStartButton);
                return;
            }
            start->Press();
            walkStart_ = world.time.timeD;
        }
        // North, east, south, west: a closed loop of four equal sides.
        static constexpr Vector2 kSides[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        const double walked = world.time.timeD - walkStart_;
        const auto side = static_cast<long long>(std::floor(walked / kSideSeconds)) % 4;
        world.input().SetJoystick(kSides[side]);
    }

  private:
    bool pressed_ = false;
    double walkStart_ = 0;
};

}  // namespace

// Called from the layer's list of types (examples/register_examples.cpp).
void RegisterPlaygroundAutopilot() {
    RegisterAutopilot(
        "playground", [](World& w) { return w.GetActiveScene().name == kPlaygroundScene; },
        [](World&) { return std::make_unique<PlaygroundAutopilot>(); });
}

}  // namespace hs
