#include "app/ga_manager.h"

namespace hs {

HS_COMPONENT(GAManager) {}

GAManager* GAManager::Instance() {
    World* world = World::Current();
    // A wrapper left in another world (tests and tools may run several) does not count.
    if (!_instance || &_instance->world() != world) {
        GameObject* go = world->CreateGameObject("GAManager");
        _instance = go->AddComponent<GAManager>();
        world->DontDestroyOnLoad(go);
    }
    return _instance.get();
}

// A scene run without the boot scene's start-up services cannot report: the event is dropped,
// with a warning, as the only thing wrong is how the run was started.
void GAManager::NewDesignEvent(const std::string& message) {
    IAnalytics& analytics = *world().services.analytics;
    if (!analytics.IsInitialized()) {
        world().log().Warning("Analytics: design event \"" + message +
                              "\" dropped: the service is not initialized");
        return;
    }
    analytics.NewDesignEvent(message);
}

std::string LevelEventId(int levelNumber, LevelEvent event) {
    const char* suffix = event == LevelEvent::Start      ? ":Start"
                         : event == LevelEvent::Complete ? ":Complete"
                                                         : ":Fail";
    return "Gameplay:Level:" + std::to_string(levelNumber) + suffix;
}

}  // namespace hs
