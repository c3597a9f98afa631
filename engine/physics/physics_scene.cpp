/*
 * Holds one scene's world behind a pointer to SceneImpl and forwards stepping to it.
 */
#include "engine/physics/physics_scene.h"

#include "engine/physics/physics_system.h"
#include "engine/physics/scene_impl.h"

namespace hs {

PhysicsScene::PhysicsScene(PhysicsSystem& system, int sceneId)
    : impl_(std::make_unique<physics_detail::SceneImpl>(system, system.world(), sceneId)) {}

// Defaulted here because unique_ptr needs the complete SceneImpl to delete it.
PhysicsScene::~PhysicsScene() = default;

int PhysicsScene::sceneId() const {
    return impl_->sceneId;
}

void PhysicsScene::Simulate(float step) {
    impl_->Simulate(step);
}

}  // namespace hs
