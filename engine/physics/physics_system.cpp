/*
 * Decides which physics world each collider and rigid body lives in and moves them when scenes
 * change. Components sign in through Register, which finds the world from the root of their
 * hierarchy, and sign out through Unregister, which follows the handle they got. Scene moves and
 * loads are built from the same two steps: sign out of the old world, then sign in again. Each
 * sign-in or sign-out that changes a world ends with RebuildDirtyBodies.
 */
#include "engine/physics/physics_system.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/scene_impl.h"

namespace hs {

using physics_detail::BodyProxy;
using physics_detail::ColliderProxy;
using physics_detail::SceneImpl;

PhysicsSystem& PhysicsOf(World& world) {
    auto* s = world.system<PhysicsSystem>();
    if (!s) throw std::logic_error("the world has no physics system");
    return *s;
}

PhysicsSystem::PhysicsSystem(World& world)
    : WorldSystem(world), main_(std::make_unique<PhysicsScene>(*this, world.GetActiveScene().id)) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsScene& PhysicsSystem::GetPhysicsScene(int sceneId) {
    World& w = world();
    // An id that is no longer valid falls back to the main world, which is how objects outliving
    // their scene end up there.
    bool extra = sceneId != w.GetActiveScene().id && w.GetSceneById(sceneId).IsValid();
    if (!extra) return *main_;
    auto& slot = extra_[sceneId];
    if (!slot) slot = std::make_unique<PhysicsScene>(*this, sceneId);
    return *slot;
}

PhysicsScene& PhysicsSystem::SceneOf(const GameObject& go) {
    // The root's scene id decides, so a whole hierarchy shares one world.
    const Transform* t = &go.transform();
    while (t->parent()) t = t->parent();
    return GetPhysicsScene(t->gameObject().sceneId());
}

void PhysicsSystem::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        world().log().Error("IgnoreLayerCollision: layers must be 0 to 31, got " +
                            std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    if (GetIgnoreLayerCollision(a, b) == ignore) return;
    if (ignore) {
        // Both rows are written because LayersCollide reads only the row of its first argument:
        // ignoring 3 and 5 sets bit 5 in row 3 and bit 3 in row 5.
        ignored_[a] |= 1u << b;
        ignored_[b] |= 1u << a;
    } else {
        ignored_[a] &= ~(1u << b);
        ignored_[b] &= ~(1u << a);
    }
    main_->impl().RefreshPairs();
    for (auto& [id, scene] : extra_) scene->impl().RefreshPairs();
}

bool PhysicsSystem::GetIgnoreLayerCollision(int a, int b) const {
    return !LayersCollide(a, b);
}

void PhysicsSystem::FixedStep(float dt) {
    if (autoSimulation_) main_->Simulate(dt);
}

// ---------------------------------------------------------------- sign-in

void PhysicsSystem::Register(Collider& c) {
    // A set handle means already signed in, so a repeated call does nothing.
    if (c.physicsHandle) return;
    SceneImpl& s = SceneOf(c.gameObject()).impl();
    s.AddCollider(c);
    s.RebuildDirtyBodies();
}

void PhysicsSystem::Unregister(Collider& c) {
    auto* p = static_cast<ColliderProxy*>(c.physicsHandle);
    if (!p) return;
    // The world comes from the proxy, not from SceneOf: after a scene move the object's root may
    // already name another world.
    SceneImpl& s = *p->scene;
    s.RemoveCollider(*p);
    s.RebuildDirtyBodies();
}

void PhysicsSystem::Register(Rigidbody& rb) {
    if (rb.physicsHandle) return;
    SceneImpl& s = SceneOf(rb.gameObject()).impl();
    s.AddBody(rb);
    // Colliders already in the world below it now move with it.
    std::vector<Collider*>& below = collidersBelow_;
    below.clear();
    rb.gameObject().GetComponentsInChildren(below);
    // Skips colliders that are not signed in or belong to another world.
    for (Collider* c : below)
        if (auto* p = static_cast<ColliderProxy*>(c->physicsHandle); p && p->scene == &s)
            s.SyncCollider(*p);
    s.RebuildDirtyBodies();
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
    auto* b = static_cast<BodyProxy*>(rb.physicsHandle);
    if (!b) return;
    SceneImpl& s = *b->scene;
    s.RemoveBody(*b);
    s.RebuildDirtyBodies();
}

// ---------------------------------------------------------------- scenes

namespace {
// Signed-in colliders and rigid bodies that must sign in again elsewhere.
struct Members {
    std::vector<Collider*> colliders;
    std::vector<Rigidbody*> bodies;

    void SignOut(PhysicsSystem& system) const {
        for (Collider* c : colliders) system.Unregister(*c);
        for (Rigidbody* rb : bodies) system.Unregister(*rb);
    }
    // Bodies first, so the colliders find them.
    void SignIn(PhysicsSystem& system) const {
        for (Rigidbody* rb : bodies) system.Register(*rb);
        for (Collider* c : colliders) system.Register(*c);
    }
};
}  // namespace

void PhysicsSystem::ObjectMovedToScene(GameObject& go, int /*fromScene*/, int /*toScene*/) {
    Members m;
    std::vector<Collider*> cs;
    std::vector<Rigidbody*> rbs;
    go.GetComponentsInChildren(cs, true);
    go.GetComponentsInChildren(rbs, true);
    // Only components signed in now are noted; the others must not enter a world through a move.
    for (Collider* c : cs)
        if (c->physicsHandle) m.colliders.push_back(c);
    for (Rigidbody* rb : rbs)
        if (rb->physicsHandle) m.bodies.push_back(rb);
    // Contacts do not carry over to the other world: they end without callbacks.
    m.SignOut(*this);
    // Must follow the sign-out, since Register returns early while a handle is set.
    m.SignIn(*this);
}

void PhysicsSystem::BeforeDestroy() {
    main_->impl().ForgetPairsOfDoomed();
    for (auto& [id, scene] : extra_) scene->impl().ForgetPairsOfDoomed();
}

void PhysicsSystem::SceneLoaded() {
    World& w = world();
    main_->impl().sceneId = w.GetActiveScene().id;
    for (auto it = extra_.begin(); it != extra_.end();) {
        SceneImpl& s = it->second->impl();
        // A world in the middle of its step is kept, as erasing it would destroy it under the
        // running Simulate; a later load checks it again.
        if (w.GetSceneById(it->first).IsValid() || s.simulating) {
            ++it;
            continue;
        }
        // The scene is gone; whatever survived it (objects kept across loads) joins the main world.
        Members m;
        // The components are copied out first because signing out changes the lists being read.
        for (auto& p : s.colliders) m.colliders.push_back(p->collider);
        for (auto& b : s.bodies) m.bodies.push_back(b->rb);
        m.SignOut(*this);
        // Erased only after the sign-out, which still works on this world through the proxies; `s`
        // dangles from here on.
        it = extra_.erase(it);
        m.SignIn(*this);
    }
}

}  // namespace hs
