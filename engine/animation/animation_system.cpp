/*
 * Holds references to the registered animators, eases their poses in PostUpdate and expires their
 * triggers in BeforeDestroy. Both passes only note dead references in sawDead_; the list is
 * compacted once, after the loop in BeforeDestroy.
 */
#include "engine/animation/animation_system.h"

#include <algorithm>

#include "engine/animation/animator.h"
#include "engine/core/world.h"

namespace hs {

AnimationSystem::AnimationSystem(World& world) : WorldSystem(world) {
    animators_.reserve(64);
}

void AnimationSystem::Register(Animator& animator) {
    animators_.emplace_back(&animator);
}

void AnimationSystem::PostUpdate(float dt) {
    if (dt <= 0) return;
    for (auto& ref : animators_) {
        Animator* a = ref.get();
        if (!a) {
            sawDead_ = true;
            continue;
        }
        if (a->isActiveAndEnabled() && !a->isMarkedForDestroy()) a->DrivePoses(dt);
    }
}

void AnimationSystem::BeforeDestroy() {
    const long long frame = world().time.frameCount;
    for (auto& ref : animators_) {
        // Disabled animators are included here, so their triggers still expire while their poses
        // stand still.
        if (Animator* a = ref.get())
            a->ExpireTriggers(frame);
        else
            sawDead_ = true;
    }
    if (sawDead_) {
        std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
        sawDead_ = false;
    }
}

}  // namespace hs
