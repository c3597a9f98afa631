#pragma once
// One seeded generator per world. Float ranges include both ends; integer ranges
// are half-open (the upper end is never drawn).
#include <cstdint>

#include "engine/core/math.h"

namespace hs {

class Random {
  public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }
    void Seed(uint64_t seed);
    float value();                      // 0..1 inclusive
    float Range(float min, float max);  // min..max inclusive
    int Range(int min, int max);        // min..max-1; min when max <= min
    Vector3 insideUnitSphere();
    Vector2 insideUnitCircle();

  private:
    uint64_t NextU64();
    uint64_t s_[4];
};

}  // namespace hs
