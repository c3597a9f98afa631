#pragma once
// Particles without a simulation: a fixed set of sparks whose every position is a function of
// the effect's clock. Particle i leaves the effect's origin at a staggered moment of each
// cycle, flies out on a direction of its own (new each cycle), falls a little and fades out
// over its short life, so a playing effect looks like a steady spray and costs nothing to keep.
#include "engine/core/math.h"

namespace hs {
class ParticleSystem;
}

namespace hs::desktop {

inline constexpr int kMaxParticlesPerEffect = 48;

struct ParticleSprite {
    Vector3 offset;  // from the effect's origin, in world space
    float size = 0;
    Color color{1, 1, 1, 1};
};

// How many particles the effect shows at once (from its rate), at most kMaxParticlesPerEffect.
int ParticleCount(const ParticleSystem& effect);
// Particle `index` at the effect's current time; false when it is not alive now. `rotation`
// turns the spray (which rises along +y) with the effect's object.
bool ParticleAt(const ParticleSystem& effect, const Quaternion& rotation, int index,
                ParticleSprite& out);

}  // namespace hs::desktop
