#pragma once
// `heelsquad sim`: headless play of a build or one scene, deterministic for a given seed.
// The window build (`heelsquad play`) runs through the same runner with a FrameDriver.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace hs {
class World;
}

namespace hs::cli {

struct ScriptAction;

// A window that plays the run: it paces the frames, gives the player's input and shows each
// frame. The runner calls it around every frame; without one the run is headless.
class FrameDriver {
  public:
    virtual ~FrameDriver() = default;
    // Before the world is made, once the options are checked. False (with a one-line reason
    // in *error) when there is no window to play in.
    virtual bool Open(std::string* error) = 0;
    // Once the world and its services are made, before the first scene loads.
    virtual void Attach(World& world) = 0;
    // Before each frame's input actions: reads the player's input. False ends the run (the
    // player closed the window). May wait while the window is minimised.
    virtual bool BeginFrame(World& world) = 0;
    // The seconds of real time the coming frame covers, for runs that follow the clock.
    virtual double FrameSeconds() = 0;
    // A pointer action (click, drag) of the input script. Returns the problem, or empty.
    virtual std::string Pointer(World& world, const ScriptAction& action) = 0;
    // After each frame's World::Step: show it. `last`: the run ends with this frame.
    virtual void EndFrame(World& world, bool last) = 0;
    // False when something the run was asked for could not be made (a screenshot).
    virtual bool Succeeded() const { return true; }
    // Lines added to the run's summary.
    virtual void Summary(std::ostream&) const {}
    // Once the world is gone.
    virtual void Detach() {}
};

struct SimOptions {
    std::string assets;                // the assets folder
    std::string build = "build.json";  // build list, relative to assets
    std::string scene;                 // build index, scene name or a scene .json file; empty: 0
    std::optional<long long> frames;
    std::optional<double> seconds;  // default 60 when neither is given
    double dt = 1.0 / 60.0;
    uint64_t seed = 1;
    std::string prefs;      // preferences file
    std::string analytics;  // JSON-lines sink for design events; empty: none
    std::string input;      // input script; empty: none
    bool autopilot = false;
    std::string trace;  // JSON lines; "-" = `out`; empty: none
    std::vector<std::string> watch;
    std::string dump;  // end-of-run document; empty: none
    bool quiet = false;

    // The window's part (heelsquad play); null for a headless run.
    FrameDriver* driver = nullptr;
    bool realTime = false;     // each frame covers the driver's FrameSeconds instead of dt
    bool untilClosed = false;  // no length: run until the driver ends it
    // Further files the run writes ("--screenshot", path), checked before the run like --dump.
    std::vector<std::pair<std::string, std::string>> outputs;
};

// Exit status of a run that found no window to play in.
inline constexpr int kExitNoWindow = 3;

// Long enough for the autopilot to win any arena of the shooter build (the slowest takes 75 s).
inline constexpr double kDefaultSimSeconds = 120.0;

// Runs the simulation. 0: the run finished; 2: bad input (options, scene or build, script);
// 1: the run stopped on an unexpected failure; kExitNoWindow: the driver could not open.
// `errIsTerminal` allows the progress bar.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace hs::cli
