/*
 * Turns the visibility of two panels into match-end events by comparing each sample with the
 * previous one. A scene change drops the manager, finding one records the current panel states as
 * a baseline, and later samples report each change from hidden to shown through the trace and the
 * stored summary.
 */
#include "cli/match_outcome.h"

#include "cli/trace.h"
#include "engine/core/world.h"
#include "shooter/game_manager.h"

namespace hs::cli {

namespace {

bool Shown(const Ref<GameObject>& panel) {
    const GameObject* p = panel.get();
    return p && p->activeSelf();
}

}  // namespace

bool MatchOutcome::Sample(World& world, const TraceClock& clock, TraceWriter& trace) {
    const SceneInfo scene = world.GetActiveScene();
    if (scene.id != sceneId_) {
        sceneId_ = scene.id;
        manager_ = nullptr;
    }
    if (!manager_) {
        // Scenes without a match manager (the boot scene) look again each frame: cheap, as
        // they are small, and a manager made later is still found.
        manager_ = world.FindObjectOfType<GameManager>();
        if (!manager_) return false;
        victoryShown_ = Shown(manager_->GameOverPanel);
        defeatShown_ = Shown(manager_->GameEndPanel);
        return false;
    }
    // Both checks run before the results are combined: writing them inside the || would skip the
    // defeat check after a victory and leave its remembered state a sample behind.
    const bool won = Check(world, clock, trace, true);
    const bool lost = Check(world, clock, trace, false);
    return won || lost;
}

bool MatchOutcome::Check(World& world, const TraceClock& clock, TraceWriter& trace, bool victory) {
    bool& was = victory ? victoryShown_ : defeatShown_;
    const bool now = Shown(victory ? manager_->GameOverPanel : manager_->GameEndPanel);
    if (now && !was) {
        const SceneInfo scene = world.GetActiveScene();
        const char* result = victory ? "victory" : "defeat";
        trace.Match(clock, result, scene.buildIndex, scene.name);
        last_ = std::string(result) + " (scene " + std::to_string(scene.buildIndex) + " " +
                scene.name + ")";
    }
    const bool ended = now && !was;
    // Hiding is remembered too, so a panel that closes and opens again in the same scene counts as
    // another end.
    was = now;
    return ended;
}

}  // namespace hs::cli
