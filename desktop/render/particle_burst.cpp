#include "desktop/render/particle_burst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/render/particle_system.h"

namespace hs::desktop {

namespace {

constexpr float kGravity = 4.0f;  // the sparks fall gently; they are not physics objects

// A particle lives at most a second, and never longer than one cycle of the effect.
float Lifetime(const ParticleSystem& effect) {
    return std::clamp(effect.duration, 0.2f, 1.0f);
}

// Stateless integer hash (lowbias32): the same particle and cycle always get the same flight.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

float Unit(uint32_t& state) {
    state = Hash(state + 0x9e3779b9U);
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

int ParticleCount(const ParticleSystem& effect) {
    const float alive = effect.rate * Lifetime(effect);
    if (!(alive > 0)) return 0;
    return std::clamp(static_cast<int>(std::ceil(alive)), 1, kMaxParticlesPerEffect);
}

bool ParticleAt(const ParticleSystem& effect, const Quaternion& rotation, int index,
                ParticleSprite& out) {
    const int count = ParticleCount(effect);
    if (index < 0 || index >= count) return false;
    const float life = Lifetime(effect);
    const float born = static_cast<float>(index) * life / static_cast<float>(count);
    const float t = effect.time();
    if (t < born) return false;
    const float cycle = std::floor((t - born) / life);
    const float birth = born + cycle * life;
    if (!effect.loop && birth >= effect.duration) return false;  // a one-shot emits once
    const float age = t - birth;
    const float fade = 1.0f - age / life;

    uint32_t state = Hash(static_cast<uint32_t>(index) * 7919u +
                          static_cast<uint32_t>(static_cast<int>(cycle)) * 104729u);
    const Vector3 dir =
        Vec::Normalized(Vector3(Unit(state) * 2 - 1, 0.6f + Unit(state), Unit(state) * 2 - 1));
    const float speed = 1.5f + 1.5f * Unit(state);
    out.offset = rotation * (dir * speed * age) + Vector3(0, -0.5f * kGravity * age * age, 0);
    out.size = effect.startSize * (0.4f + 0.6f * fade);
    out.color = effect.startColor;
    out.color.a *= fade;
    return true;
}

}  // namespace hs::desktop
