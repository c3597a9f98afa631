#pragma once
// The player's vibration and sound settings (stored preferences, switched on at the first
// run) and the short haptic patterns the soldiers ask for, played only while vibration is
// allowed.
#include "engine/engine.h"
#include "engine/services/haptics.h"

namespace hs {

class HapticsNSoundManager : public Component {
  public:
    static inline Ref<HapticsNSoundManager> Instance;  // set on start

    bool VibrationAllowed() const { return vibrationAllowed_; }
    bool SoundAllowed() const { return soundAllowed_; }

    void Start() override;

    void PlaySelfDamageHaptics();  // the player soldier is hit
    void PlayBulletFireHaptics();  // a shot of the player's side leaves the muzzle
    void PlayEnemyDeathHaptic();

  private:
    // Reads a setting, storing it as allowed (1) first when it was never stored.
    bool LoadSetting(const char* key);
    void Play(float intensity, float sharpness, float duration);

    bool vibrationAllowed_ = false;
    bool soundAllowed_ = false;  // loaded for a sound system; nothing plays sound yet
};

}  // namespace hs
