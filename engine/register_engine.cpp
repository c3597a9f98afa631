#include "engine/register_engine.h"

#include "engine/animation/animation_system.h"
#include "engine/core/reflection.h"
#include "engine/core/world_system.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/physics_system.h"
#include "engine/render/render_data_system.h"
#include "engine/tween/tween_system.h"

namespace hs {

// The lists are static functions of namespace hs, not of an anonymous namespace: each entry
// declares the registration function beside the type's table in the enclosing namespace.
static void RegisterComponents() {
    // animation
    HS_REGISTER_COMPONENT(Animator);
    HS_REGISTER_COMPONENT(FullBodyBipedIK);
    // navigation
    HS_REGISTER_COMPONENT(NavigationStatic);
    HS_REGISTER_COMPONENT(NavMeshBuildSettings);
    HS_REGISTER_COMPONENT(NavMeshAgent);
    // physics
    HS_REGISTER_COMPONENT(Rigidbody);
    HS_REGISTER_COMPONENT(Collider);
    HS_REGISTER_COMPONENT(BoxCollider);
    HS_REGISTER_COMPONENT(SphereCollider);
    HS_REGISTER_COMPONENT(CapsuleCollider);
    HS_REGISTER_COMPONENT(MeshCollider);
    HS_REGISTER_COMPONENT(CharacterController);
    // render
    HS_REGISTER_COMPONENT(Camera);
    HS_REGISTER_COMPONENT(Light);
    HS_REGISTER_COMPONENT(MeshFilter);
    HS_REGISTER_COMPONENT(Renderer);
    HS_REGISTER_COMPONENT(MeshRenderer);
    HS_REGISTER_COMPONENT(SkinnedMeshRenderer);
    HS_REGISTER_COMPONENT(LineRenderer);
    HS_REGISTER_COMPONENT(TrailRenderer);
    HS_REGISTER_COMPONENT(ParticleSystem);
    HS_REGISTER_COMPONENT(Outline);
    // tween
    HS_REGISTER_COMPONENT(TweenAnimation);
    // ui
    HS_REGISTER_COMPONENT(Canvas);
    HS_REGISTER_COMPONENT(UIElement);
    HS_REGISTER_COMPONENT(Image);
    HS_REGISTER_COMPONENT(Text);
    HS_REGISTER_COMPONENT(Button);
    HS_REGISTER_COMPONENT(Joystick);
    HS_REGISTER_COMPONENT(ActiveToggle);
}

// The world systems in frame order: wherever in the frame several of them act, they act in
// this order.
static void RegisterWorldSystems() {
    // Each fixed step: steps the physics worlds and reports their contacts. Before objects are
    // freed: forgets the contact pairs of the doomed ones.
    SystemRegistry::Add<PhysicsSystem>();
    // While a scene loads: reads or bakes the mesh before the objects wake. After Update and
    // the routines: moves the agents.
    SystemRegistry::Add<NavigationSystem>();
    // After Update: eases animator poses. At the end of the frame: expires old triggers.
    SystemRegistry::Add<AnimationSystem>();
    // After Update: advances the tweens.
    SystemRegistry::Add<TweenSystem>();
    // After Update: advances trails and particle effects. At the end of the frame: drops the
    // cameras, trails and effects that are gone.
    SystemRegistry::Add<RenderDataSystem>();
}

void RegisterEngineTypes() {
    RegisterComponents();
    RegisterWorldSystems();
}

}  // namespace hs
