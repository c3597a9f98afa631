/*
 * Queues scene changes by index or name and carries them out, replacing the world's objects and
 * telling its systems and listeners in a fixed order. Request only records an index, LoadPending
 * takes it up later, and LoadNow does the work. Scene ids come from one rising counter, so an id
 * from an unloaded scene is not handed out again.
 */
#include "engine/scene/scene_switcher.h"

#include "engine/core/world.h"

namespace hs {

// A bad index leaves an earlier valid request in place; a later valid one replaces it. Without a
// source the count is 0, so every index is refused.
void SceneSwitcher::Request(int buildIndex) {
    int count = sceneCount();
    if (buildIndex < 0 || buildIndex >= count) {
        world_.log().Error("LoadScene: build index " + std::to_string(buildIndex) +
                           " is not in the build (" + std::to_string(count) + " scenes)");
        return;
    }
    pending_ = buildIndex;
}

void SceneSwitcher::Request(std::string_view name) {
    for (int i = 0; i < sceneCount(); ++i)
        if (source_->SceneName(i) == name) {
            Request(i);
            return;
        }
    world_.log().Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build");
}

void SceneSwitcher::LoadPending() {
    int index = pending_;
    // Cleared before the load, so a request made by a callback during the load survives for the
    // next call.
    pending_ = -1;
    try {
        LoadNow(index);
    } catch (const SceneError& e) {
        world_.log().Error(e.what());
    }
}

void SceneSwitcher::LoadNow(int buildIndex) {
    world_.MakeCurrent();
    if (!source_) throw SceneError("no build loaded");
    std::vector<GameObject*> roots = source_->Load(world_, buildIndex);  // throws, creates nothing
    world_.UnloadForSceneChange();
    extra_.clear();
    active_ = SceneInfo{nextId_++, buildIndex, source_->SceneName(buildIndex)};
    std::vector<GameObject*> all;
    for (GameObject* r : roots) world_.CollectSubtree(*r, all);
    // Ids are stamped before the systems hear of the scene and before activation, so code run by
    // either sees the new id.
    for (GameObject* o : all) o->sceneId_ = active_.id;
    for (auto& s : world_.systems_) s->SceneLoading(roots);
    world_.Compact();  // close the holes the old scene left before anyone walks the lists again
    world_.Activate(roots);
    for (auto& s : world_.systems_) s->SceneLoaded();
    for (auto& cb : world_.onSceneLoaded) cb(active_);
}

SceneInfo SceneSwitcher::Create(std::string name) {
    SceneInfo s{nextId_++, -1, std::move(name)};
    extra_.push_back(s);
    return s;
}

// An unknown id gives a default SceneInfo, whose id 0 makes IsValid() false.
SceneInfo SceneSwitcher::Find(int id) const {
    if (id == active_.id) return active_;
    for (const SceneInfo& s : extra_)
        if (s.id == id) return s;
    return {};
}

void SceneSwitcher::MoveToScene(GameObject* go, const SceneInfo& scene) {
    if (!go || !scene.IsValid()) return;
    // Scenes hold whole trees: asking to move a child moves its root and everything under it.
    GameObject& root = go->transform().root().gameObject();
    int from = root.sceneId_;
    if (from == scene.id) return;
    std::vector<GameObject*> all;
    world_.CollectSubtree(root, all);
    for (GameObject* o : all) o->sceneId_ = scene.id;
    for (auto& s : world_.systems_) s->ObjectMovedToScene(root, from, scene.id);
}

}  // namespace hs
