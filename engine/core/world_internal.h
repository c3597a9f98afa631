#pragma once
// The world's bookkeeping for the code that builds and wires objects: the scene loader
// (objects built detached, fields set, then activated), GameObject, Component and Transform
// (activation changes, routines, delayed calls). Game code uses World's public calls.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace hs {

class WorldAccess {
  public:
    // An object the loader builds: part of the world's store, not yet of its loop.
    static GameObject* CreateDetached(World& w, std::string name, Transform* parent) {
        return w.CreateDetached(std::move(name), parent);
    }
    // Makes a component part of an object without waking it (the loader sets fields first).
    static Component* AttachComponent(World& w, GameObject& go, std::unique_ptr<Component> c) {
        return w.AttachComponent(go, std::move(c));
    }
    // Frees objects made by CreateDetached that never became part of the world (a failed load).
    static void DiscardDetached(World& w, const std::vector<GameObject*>& roots) {
        w.DiscardDetached(roots);
    }
    static Component* AddComponent(World& w, GameObject& go, const TypeInfo& type) {
        return w.AddComponent(go, type);
    }
    static void OnActiveChanged(World& w, GameObject& go) { w.OnActiveChanged(go); }
    static void OnEnabledChanged(World& w, Component& c) { w.OnEnabledChanged(c); }
    static Scheduler& scheduler(World& w) { return w.scheduler_; }
};

}  // namespace hs
