#pragma once
// Continuous haptic patterns and the service that plays them.
#include <functional>
#include <string>

namespace hs {

enum class HapticFallback {
    None,
    Selection,
    Success,
    Warning,
    Failure,
    LightImpact,
    MediumImpact,
    HeavyImpact,
    RigidImpact,
    SoftImpact
};
const char* HapticFallbackName(HapticFallback f);

struct HapticPattern {
    float intensity = 0;
    float sharpness = 0;
    float duration = 0;
    HapticFallback fallback = HapticFallback::LightImpact;
    std::string host;  // path of the object that asked for it
    bool rumbleControllers = true;
    int controllerNumber = -1;  // -1: the service's default controller
    bool threaded = true;
    bool fullIntensity = true;
};

class IHaptics {
  public:
    virtual ~IHaptics() = default;
    virtual void ContinuousHaptic(const HapticPattern& pattern) = 0;

    // Told of every pattern played (the runner traces them).
    std::function<void(const HapticPattern&)> onPlay;
};

// No device: the pattern is only reported to onPlay.
class NullHaptics : public IHaptics {
  public:
    void ContinuousHaptic(const HapticPattern& p) override {
        if (onPlay) onPlay(p);
    }
};

}  // namespace hs
