#pragma once
// Owns every tween of a world and advances them after Update, in game time.
#include <memory>
#include <vector>

#include "engine/core/world_system.h"
#include "engine/tween/tween.h"

namespace hs {

class TweenSystem : public WorldSystem {
  public:
    explicit TweenSystem(World& world);

    // Takes a new tween into the list; it plays from this frame's PostUpdate on.
    Tween Add(std::shared_ptr<detail::TweenState> state);
    // Kills every tween whose target is `go`; returns how many.
    int KillTweensOf(const GameObject& go, bool complete = false);
    // Tweens not yet killed (completed ones without auto-kill included).
    int activeCount() const;

    void PostUpdate(float dt) override;

  private:
    std::vector<std::shared_ptr<detail::TweenState>> tweens_;
};

namespace detail {
// One tween's step of dt seconds of game time (delay, start, loops, completion).
void AdvanceTween(TweenState& s, float dt);
}  // namespace detail

}  // namespace hs
