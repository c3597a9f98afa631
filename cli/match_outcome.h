#pragma once
// How a shooter match ended, for the runner: the scene's match manager shows its victory panel
// (`GameOverPanel`) or its defeat panel (`GameEndPanel`). Each panel that turns active gives
// one "match" trace line; the run's summary names the last end seen.
#include <string>

#include "engine/core/ref.h"

namespace hs {
class World;
class GameManager;
}  // namespace hs

namespace hs::cli {

struct TraceClock;
class TraceWriter;

class MatchOutcome {
  public:
    // After the first scene has loaded and after every frame; true when a match ended since
    // the last sample. A panel that is already active when its scene loads (or when its
    // manager first shows up) ended nothing.
    bool Sample(World& world, const TraceClock& clock, TraceWriter& trace);
    // "victory (scene 0 TPS)" for the last end seen; empty while there was none.
    const std::string& last() const { return last_; }

  private:
    bool Check(World& world, const TraceClock& clock, TraceWriter& trace, bool victory);

    int sceneId_ = 0;  // the scene the flags below belong to
    Ref<GameManager> manager_;
    bool victoryShown_ = false, defeatShown_ = false;
    std::string last_;
};

}  // namespace hs::cli
