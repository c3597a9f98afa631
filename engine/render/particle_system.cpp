/*
 * Keeps an effect's playback clock, which enabling may start, the render data system moves on each
 * frame through Advance, and disabling stops.
 */
#include "engine/render/particle_system.h"

#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/render/render_data_system.h"

namespace hs {

void ParticleSystem::Play() {
    if (playing_) return;
    playing_ = true;
    time_ = 0;
}

void ParticleSystem::Stop() {
    playing_ = false;
}

void ParticleSystem::Awake() {
    if (auto* system = world().system<RenderDataSystem>()) system->Register(*this);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
    Stop();
}

void ParticleSystem::Advance(float dt) {
    if (!playing_) return;
    time_ += dt;
    // The clock is not clamped or wrapped: with duration 1, a step of 0.1 from 0.95 stops a
    // one-shot effect at 1.05, while a looping one just keeps counting.
    if (!loop && time_ >= duration) playing_ = false;
}

HS_COMPONENT(ParticleSystem) {
    t.field("playOnAwake", &ParticleSystem::playOnAwake);
    t.field("duration", &ParticleSystem::duration);
    t.field("loop", &ParticleSystem::loop);
    t.field("startColor", &ParticleSystem::startColor);
    t.field("startSize", &ParticleSystem::startSize);
    t.field("rate", &ParticleSystem::rate);
    t.op("Play", &ParticleSystem::Play);
    t.op("Stop", &ParticleSystem::Stop);
}

}  // namespace hs
