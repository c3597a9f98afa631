#pragma once
// The title screen of `heelsquad play`: the app carries two games, each with its own build
// list, and the player picks one here. Its buttons call `HeelsRace` or `SquadShooter`, which
// switch the world to that game's build (in the same assets folder) and open its scene 0.
#include <string>

#include "engine/core/component.h"

namespace hs {

class TitleScreen : public Component {
  public:
    std::string RaceBuild = "build.json";       // the heels race: boot scene, then the levels
    std::string ShooterBuild = "shooter.json";  // the squad shooter's arenas

    void HeelsRace();
    void SquadShooter();

    // The build chosen so far in this scene, empty before a choice: a second press in the
    // same frame does not load twice.
    const std::string& chosen() const { return chosen_; }

  private:
    void Open(const std::string& build);

    std::string chosen_;
};

}  // namespace hs
