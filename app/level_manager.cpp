/*
 * Start reads the stored level, asks for its scene, clears the outcome flags and sends the start
 * event. A stored 0, or none, bypasses LoadScene, because index 0 is the boot scene itself.
 */
#include "app/level_manager.h"

#include <string>

#include "app/ga_manager.h"
#include "app/userprefs.h"

namespace hs {

// A friend of Level_Manager, so it can form the pointer to the private field that the registration
// below needs.
struct LevelManagerReflection {
    static constexpr int Level_Manager::*sceneToLoad = &Level_Manager::SceneToLoad;
};

HS_COMPONENT(Level_Manager) {
    t.field("SceneToLoad", LevelManagerReflection::sceneToLoad);
    t.op("LoadScene", &Level_Manager::LoadScene);
}

void Level_Manager::Start() {
    SceneToLoad = world().services.prefs->GetInt(kLevelNumberKey, 0);
    if (SceneToLoad != 0)
        LoadScene();
    else
        world().LoadScene(kFirstLevelIndex);

    Userprefs::isGameEnd = false;
    Userprefs::isWin = false;
    // The stored number, as read: a fresh install reports level 0 while it opens level 1.
    GAManager::Instance()->NewDesignEvent(LevelEventId(SceneToLoad, LevelEvent::Start));
}

void Level_Manager::LoadScene() {
    World& w = world();
    w.log().Info(std::to_string(SceneToLoad));
    const int count = w.sceneCountInBuildSettings();
    // Valid indices run from 0 to count - 1: with 4 scenes, 3 is loaded and 4 falls back.
    if (SceneToLoad < 0 || SceneToLoad >= count) {
        w.log().Warning("Stored level " + std::to_string(SceneToLoad) + " is not in the build (" +
                        std::to_string(count) + " scenes): opening level " +
                        std::to_string(kFirstLevelIndex));
        w.LoadScene(kFirstLevelIndex);
        return;
    }
    w.LoadScene(SceneToLoad);
}

}  // namespace hs
