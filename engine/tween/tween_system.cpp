#include "engine/tween/tween_system.h"

#include <algorithm>

#include "engine/core/game_object.h"

namespace hs {

TweenSystem::TweenSystem(World& world) : WorldSystem(world) {
    tweens_.reserve(256);
}

Tween TweenSystem::Add(std::shared_ptr<detail::TweenState> state) {
    tweens_.push_back(state);
    return Tween(std::move(state));
}

int TweenSystem::KillTweensOf(const GameObject& go, bool complete) {
    int n = 0;
    // Kill(complete) may call back into game code that adds tweens: index, not iterators.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        auto s = tweens_[i];
        if (s->active && s->hasTarget && s->target.get() == &go) {
            Tween(s).Kill(complete);
            ++n;
        }
    }
    return n;
}

int TweenSystem::activeCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                          [](auto& s) { return s->active && !s->TargetLost(); }));
}

void TweenSystem::PostUpdate(float dt) {
    if (dt > 0) {
        // Callbacks may add tweens (they start next frame) or kill any tween; the states stay
        // alive in the list until the sweep below, so the raw pointer is safe for one step.
        const size_t n = tweens_.size();
        for (size_t i = 0; i < n; ++i) detail::AdvanceTween(*tweens_[i], dt);
    }
    std::erase_if(tweens_, [](const auto& s) {
        if (s->active && s->TargetLost()) s->active = false;
        return !s->active;
    });
}

}  // namespace hs
