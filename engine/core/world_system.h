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

// Systems register a factory once; every new world creates one of each, in order.
struct SystemRegistry {
    using Factory = std::function<std::unique_ptr<WorldSystem>(World&)>;
    static void Add(int order, Factory f);
    static std::vector<std::pair<int, Factory>>& Factories();
};

#define HS_WORLD_SYSTEM(Type, Order)                                                         \
    [[maybe_unused]] static const bool hs_system_##Type = [] {                               \
        ::hs::SystemRegistry::Add(Order,                                                     \
                                  [](::hs::World& w) { return std::make_unique<Type>(w); }); \
        return true;                                                                         \
    }()

}  // namespace hs
