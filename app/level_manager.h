#pragma once
// The boot step: reopens the level the player reached (a build index stored under
// "LevelNumber"; a fresh install opens build index 1) and reports its start.
#include "engine/engine.h"

namespace hs {

// The stored level progress: the build index of the level to open at boot.
inline constexpr const char* kLevelNumberKey = "LevelNumber";
// The first level scene; the boot scene is build index 0.
inline constexpr int kFirstLevelIndex = 1;

class Level_Manager : public Component {
  public:
    void Start() override;
    // Logs the stored level number and loads that build index (the first level when the
    // number is not in the build, so a bad stored value never strands the player at boot).
    void LoadScene();

  private:
    friend struct LevelManagerReflection;
    int SceneToLoad = 0;
};

}  // namespace hs
