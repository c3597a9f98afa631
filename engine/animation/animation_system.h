#pragma once
// Animator bookkeeping after Update: poses ease in game time (time scale 0 freezes them) and,
// at the end of each frame, triggers set in an earlier frame expire.
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/world_system.h"

namespace hs {

class Animator;

class AnimationSystem : public WorldSystem {
  public:
    explicit AnimationSystem(World& world);

    void Register(Animator& animator);

    void PostUpdate(float dt) override;
    void BeforeDestroy() override;

  private:
    std::vector<Ref<Animator>> animators_;
    bool sawDead_ = false;
};

}  // namespace hs
