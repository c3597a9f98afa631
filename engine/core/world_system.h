#pragma once
// Engine systems (physics, navigation, tweens, animators, ...) plug into the
// world's frame at fixed points. Each world owns one instance of every system.
#include <functional>
#include <memory>
#include <vector>

namespace hs {

class World;
class GameObject;

class WorldSystem {
  public:
    explicit WorldSystem(World& world) : world_(world) {}
    virtual ~WorldSystem() = default;
    World& world() const { return world_; }

    // After FixedUpdate, once per fixed step (physics steps and reports contacts here).
    virtual void FixedStep(float /*dt*/) {}
    // After Update, delayed calls and routines (agents, tweens, animators move things here).
    virtual void PostUpdate(float /*dt*/) {}
    // A scene's objects exist but are not yet awake (navigation bakes here, so agents
    // can snap to the mesh when they wake).
    virtual void SceneLoading(const std::vector<GameObject*>& /*roots*/) {}
    // After the loaded scene's objects have woken.
    virtual void SceneLoaded() {}
    // A root object moved to another scene (physics moves its bodies to that scene's world).
    virtual void ObjectMovedToScene(GameObject& /*go*/, int /*fromScene*/, int /*toScene*/) {}
    // At the end of the frame, just before marked objects are freed.
    virtual void BeforeDestroy() {}

  private:
    World& world_;
};

// The systems every new world creates, one of each, in the order they were added; at each
// point of the frame they run in that order. The engine's list (engine/register_engine.cpp)
// adds them in frame order; adding a system again is harmless.
struct SystemRegistry {
    using Factory = std::unique_ptr<WorldSystem> (*)(World&);
    template <class T>
    static void Add() {
        Add(&Make<T>);
    }
    static void Add(Factory f);
    static const std::vector<Factory>& Factories();

  private:
    template <class T>
    static std::unique_ptr<WorldSystem> Make(World& world) {
        return std::make_unique<T>(world);
    }
};

}  // namespace hs
