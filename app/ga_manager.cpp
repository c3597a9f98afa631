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

void GAManager::NewDesignEvent(const std::string& message) {
    world().services.analytics->NewDesignEvent(message);
}

std::string LevelEventId(int levelNumber, LevelEvent event) {
    const char* suffix = event == LevelEvent::Start      ? ":Start"
                         : event == LevelEvent::Complete ? ":Complete"
                                                         : ":Fail";
    return "Gameplay:Level:" + std::to_string(levelNumber) + suffix;
}

}  // namespace hs
