#include "cli/title_screen.h"

#include <memory>

#include "app/autopilot.h"
#include "cli/tools.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/scene/asset_library.h"

namespace hs {

HS_COMPONENT(TitleScreen) {
    t.field("RaceBuild", &TitleScreen::RaceBuild);
    t.field("ShooterBuild", &TitleScreen::ShooterBuild);
    t.op("HeelsRace", &TitleScreen::HeelsRace);
    t.op("SquadShooter", &TitleScreen::SquadShooter);
}

void TitleScreen::HeelsRace() {
    Open(RaceBuild);
}

void TitleScreen::SquadShooter() {
    Open(ShooterBuild);
}

void TitleScreen::Open(const std::string& build) {
    if (!chosen_.empty()) return;
    World& w = world();
    // The chosen build lives next to the title's own build list.
    const auto* here = dynamic_cast<const AssetLibrary*>(w.sceneSource());
    const std::string assets = here ? here->root() : cli::DefaultAssetsDir();
    std::shared_ptr<AssetLibrary> library;
    try {
        library = AssetLibrary::Open(assets, build);
    } catch (const SceneError& e) {
        // A broken build list keeps the player on the title screen, told why.
        w.log().Error(e.what());
        return;
    }
    chosen_ = build;
    w.SetSceneSource(std::move(library));
    w.LoadScene(0);
}

namespace {

// `play --autopilot` on the title screen picks the race, as it played before there was a
// choice; `--build shooter.json` watches the shooter instead.
class TitleAutopilot : public Autopilot {
  public:
    void Frame(World& world) override {
        if (TitleScreen* title = world.FindObjectOfType<TitleScreen>())
            if (title->chosen().empty()) title->HeelsRace();
    }
};

}  // namespace

// Called from the layer's list of types (cli/register_cli.cpp).
void RegisterTitleAutopilot() {
    RegisterAutopilot(
        "title", [](World& w) { return w.FindObjectOfType<TitleScreen>() != nullptr; },
        [](World&) { return std::make_unique<TitleAutopilot>(); });
}

}  // namespace hs
