#include "cli/play.h"

#include <filesystem>
#include <memory>

#include "shooter/player_soldier.h"

namespace hs::cli {

namespace {

PlayWindowFactory& MakeWindow() {
    static PlayWindowFactory make = nullptr;
    return make;
}

// What play gets in a program built without the window code (the test runner's): it refuses
// to open, as a window does on a machine without a display.
class NoWindow : public FrameDriver {
  public:
    bool Open(std::string* error) override {
        *error = "heelsquad play: this program was built without the window";
        return false;
    }
    void Attach(World&) override {}
    bool BeginFrame(World&) override { return false; }
    double FrameSeconds() override { return 0; }
    std::string Pointer(World&, const ScriptAction&) override { return {}; }
    void EndFrame(World&, bool) override {}
};

}  // namespace

void SetPlayWindow(PlayWindowFactory make) {
    MakeWindow() = make;
}

int RunPlay(PlayOptions o, std::ostream& out, std::ostream& err) {
    std::unique_ptr<FrameDriver> driver =
        MakeWindow() ? MakeWindow()(o, err) : std::make_unique<NoWindow>();

    SimOptions& run = o.run;
    // A scene named without a build is one of the race's (the default build's) scenes; an
    // assets folder of a level designer's own without a title screen plays its build.json.
    if (!o.buildGiven && run.scene.empty() &&
        std::filesystem::exists(std::filesystem::path(run.assets) / kTitleBuild))
        run.build = kTitleBuild;
    // Off unless asked for: on a desktop the right mouse button would hand anyone a win.
    PlayerSoldier::VictoryShortcut = o.devVictoryKey;
    run.driver = driver.get();
    run.realTime = !(o.dtGiven || run.frames || !run.input.empty() || !o.screenshot.empty());
    run.untilClosed = !run.frames;
    if (!o.screenshot.empty()) run.outputs.emplace_back("--screenshot", o.screenshot);
    if (!o.uiLayout.empty()) run.outputs.emplace_back("--ui", o.uiLayout);
    return RunSim(run, out, err, /*errIsTerminal=*/false);
}

}  // namespace hs::cli
