#pragma once
// Bots that play a scene for `heelsquad sim --autopilot` and `play --autopilot` (the runner and
// the window both drive them). A game registers its own in a function beside the bot, which the
// game's list of types calls (race/register_race.cpp calls RegisterRaceAutopilot):
//
//   void RegisterRaceAutopilot() {
//       hs::RegisterAutopilot("race", IsRaceScene, MakeRaceAutopilot);
//   }
//
// After every scene load the runner asks the autopilots in registration order and takes the
// first whose `matches` answers yes; when none does, a generic one presses "StartButton" and
// steers round in a circle. The registry lives in this header (inline), beside the games that
// register into it.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hs {

class World;

class Autopilot {
  public:
    virtual ~Autopilot() = default;
    // Called once a frame, just before World::Step, after the input script's actions.
    virtual void Frame(World& world) = 0;
};

struct AutopilotEntry {
    std::string name;
    std::function<bool(World&)> matches;
    std::function<std::unique_ptr<Autopilot>(World&)> make;
};

inline std::vector<AutopilotEntry>& AutopilotRegistry() {
    static std::vector<AutopilotEntry> entries;  // built on first use: safe from static init
    return entries;
}

// A name registered before keeps its first entry and place.
inline void RegisterAutopilot(std::string name, std::function<bool(World&)> matches,
                              std::function<std::unique_ptr<Autopilot>(World&)> make) {
    for (const AutopilotEntry& e : AutopilotRegistry())
        if (e.name == name) return;
    AutopilotRegistry().push_back({std::move(name), std::move(matches), std::move(make)});
}

// Presses every active Button on an object named "StartButton" once (as soon as it is active)
// and turns the joystick slowly round a circle.
std::unique_ptr<Autopilot> MakeGenericAutopilot(World& world);

// The autopilot for the scene that just loaded; `name` receives its name ("generic" for the
// built-in one).
std::unique_ptr<Autopilot> PickAutopilot(World& world, std::string* name = nullptr);

}  // namespace hs
