/*
 * Loads two on/off settings from the preferences at start and turns each haptic request into one
 * continuous pattern for the haptics service. The three public requests differ only in the numbers
 * they hand to Play, which drops them while vibration is off. Both flags begin as false, so a
 * request made before Start has run plays nothing.
 */
#include "app/haptics_n_sound_manager.h"

#include "shooter/app_constants.h"

namespace hs {

HS_COMPONENT(HapticsNSoundManager) {
    t.op("PlaySelfDamageHaptics", &HapticsNSoundManager::PlaySelfDamageHaptics);
    t.op("PlayBulletFireHaptics", &HapticsNSoundManager::PlayBulletFireHaptics);
    t.op("PlayEnemyDeathHaptic", &HapticsNSoundManager::PlayEnemyDeathHaptic);
}

void HapticsNSoundManager::Start() {
    Instance = this;
    // Both settings are read only here; a preference changed later does not reach the flags until
    // Start runs again.
    vibrationAllowed_ = LoadSetting(AppConstants::Vibration_Pref_Key);
    soundAllowed_ = LoadSetting(AppConstants::Sound_Pref_Key);
}

bool HapticsNSoundManager::LoadSetting(const char* key) {
    IPreferences& prefs = *world().services.prefs;
    if (!prefs.HasKey(key)) {
        prefs.SetInt(key, 1);
        prefs.Save();
    }
    return prefs.GetInt(key, 1) == 1;  // any other value switches the setting off
}

void HapticsNSoundManager::PlaySelfDamageHaptics() {
    Play(0.4f, 1, 0.3f);
}

void HapticsNSoundManager::PlayBulletFireHaptics() {
    Play(0.2f, 1, 0.2f);
}

void HapticsNSoundManager::PlayEnemyDeathHaptic() {
    Play(0.2f, 1, 0.2f);
}

void HapticsNSoundManager::Play(float intensity, float sharpness, float duration) {
    if (!vibrationAllowed_) return;
    HapticPattern p;
    p.intensity = intensity;
    p.sharpness = sharpness;
    p.duration = duration;
    p.fallback = HapticFallback::LightImpact;  // older iOS devices
    p.host = gameObject().Path();
    p.rumbleControllers = true;
    p.controllerNumber = -1;  // the service's default controller
    p.threaded = true;
    p.fullIntensity = true;
    world().services.haptics->ContinuousHaptic(p);
}

}  // namespace hs
