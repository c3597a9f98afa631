#pragma once
// The physics system of a world: one physics scene per scene, the layer collision matrix,
// gravity and the automatic step. Colliders and rigid bodies sign in and out through it as
// they are enabled and disabled.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/world_system.h"
#include "engine/physics/physics_scene.h"

namespace hs {

class Collider;
class Rigidbody;
class GameObject;

class PhysicsSystem : public WorldSystem {
  public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    // The world of scene `sceneId`: the main one for the active scene and for objects kept
    // across loads, a world of its own (made on first use) for a scene made by CreateScene.
    PhysicsScene& GetPhysicsScene(int sceneId);
    PhysicsScene& mainScene() { return *main_; }
    // The world an object's colliders belong to.
    PhysicsScene& SceneOf(const GameObject& go);

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g) { gravity_ = g; }
    bool autoSimulation() const { return autoSimulation_; }
    void SetAutoSimulation(bool on) { autoSimulation_ = on; }

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool LayersCollide(int a, int b) const {
        return (a < 0 || a > 31 || b < 0 || b > 31) || !((ignored_[a] >> b) & 1u);
    }

    void FixedStep(float dt) override;
    void ObjectMovedToScene(GameObject& go, int fromScene, int toScene) override;
    void SceneLoaded() override;
    void BeforeDestroy() override;

    // Sign-in and sign-out (the components call these from OnEnable / OnDisable).
    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);

  private:
    std::unique_ptr<PhysicsScene> main_;
    std::map<int, std::unique_ptr<PhysicsScene>> extra_;
    Vector3 gravity_{0, -9.81f, 0};
    bool autoSimulation_ = true;
    uint32_t ignored_[32] = {};
    std::vector<Collider*> collidersBelow_;  // reused by Register
};

// The physics system of `world` (every world has one).
PhysicsSystem& PhysicsOf(World& world);

}  // namespace hs
