#pragma once
// The analytics wrapper: one object named "GAManager", made on first use and kept across
// scene loads, that turns a text into an analytics design event.
#include <string>

#include "engine/engine.h"

namespace hs {

class GAManager : public Component {
  public:
    // The wrapper of the current world, made on first use.
    static GAManager* Instance();
    // Sends `message` unchanged as the id of one design event, with no value; before the
    // service has started, drops it with a warning.
    void NewDesignEvent(const std::string& message);

  private:
    static inline Ref<GAManager> _instance;
};

// The level milestones every sender reports, with identical ids:
// "Gameplay:Level:" + level number + ":Start" / ":Complete" / ":Fail".
enum class LevelEvent { Start, Complete, Fail };
std::string LevelEventId(int levelNumber, LevelEvent event);

}  // namespace hs
