/*
 * Keeps handles to the trails, particle effects and cameras passed to Register, and advances the
 * first two in PostUpdate. The handles do not keep their components alive: PostUpdate notes a dead
 * one in sawDead_, and BeforeDestroy then sweeps all three lists.
 */
#include "engine/render/render_data_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace hs {

namespace {
// A component marked for destruction can still be reached through its handle until it is freed, so
// the mark is tested too.
template <class T>
bool Live(T* c) {
    return c->isActiveAndEnabled() && !c->isMarkedForDestroy();
}
}  // namespace

RenderDataSystem::RenderDataSystem(World& world) : WorldSystem(world) {
    trails_.reserve(64);
    effects_.reserve(64);
    cameras_.reserve(4);
}

void RenderDataSystem::Register(TrailRenderer& trail) {
    trails_.emplace_back(&trail);
}
void RenderDataSystem::Register(ParticleSystem& effect) {
    effects_.emplace_back(&effect);
}
void RenderDataSystem::Register(Camera& camera) {
    cameras_.emplace_back(&camera);
}

Camera* RenderDataSystem::MainCamera() const {
    for (const Ref<Camera>& ref : cameras_)
        if (Camera* c = ref.get())
            if (Live(c) && c->gameObject().CompareTag("MainCamera")) return c;
    return nullptr;
}

void RenderDataSystem::PostUpdate(float dt) {
    // Trails get the absolute clock, to compare with TrailPoint::time; effects get the frame's
    // step.
    const double now = world().time.timeD;
    for (const Ref<TrailRenderer>& ref : trails_) {
        if (TrailRenderer* t = ref.get()) {
            if (Live(t)) t->Advance(now);
        } else {
            sawDead_ = true;
        }
    }
    for (const Ref<ParticleSystem>& ref : effects_) {
        if (ParticleSystem* p = ref.get()) {
            if (Live(p)) p->Advance(dt);
        } else {
            sawDead_ = true;
        }
    }
}

void RenderDataSystem::BeforeDestroy() {
    // Objects marked this frame are freed after this; their handles go dead then and are
    // swept at the end of a later frame.
    if (!sawDead_) {
        // PostUpdate does not walk the cameras, so their dead handles are looked for here.
        for (const Ref<Camera>& ref : cameras_)
            if (!ref) sawDead_ = true;
        if (!sawDead_) return;
    }
    auto dead = [](const auto& r) { return !r; };
    // Erasing keeps the survivors in registration order, which decides the camera MainCamera
    // returns.
    std::erase_if(trails_, dead);
    std::erase_if(effects_, dead);
    std::erase_if(cameras_, dead);
    sawDead_ = false;
}

}  // namespace hs
