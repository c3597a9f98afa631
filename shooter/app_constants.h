#pragma once
// The shooter's tuning component, one per scene: ranges, templates, effects, the orbit
// camera's two framings, the two enemy counters that decide victory, and the names of the
// two stored settings. Every shooter component reads it through Instance.
#include <vector>

#include "engine/engine.h"

namespace hs {

class AppConstants : public Component {
  public:
    // Set on creation, so every start step of the scene can read it.
    static inline Ref<AppConstants> Instance;
    // Stored-preference keys of the vibration and sound settings.
    static constexpr const char* Vibration_Pref_Key = "Vibration_Allowed";
    static constexpr const char* Sound_Pref_Key = "Sound_Allowed";

    float PlayerShootRange = 13;
    float EnemyShootRange = 10;
    float BulletRange = 10;  // impulse given to every shot
    Template Bullet;
    Template EnemyDeathEffect;
    Template AllieTemplate;  // the free soldier the match spawns
    Template AllieMadeEffect;
    Template AllieDeathEffect;
    Template HealthEffectOnAllieMade;
    float HealthAdditionOnAllieMade = 5;
    Template PickableEffect;
    std::vector<Template> PickableTemplates;  // the match spawns the first
    // Orbit-camera framing: distance and pitch before the player's first move (DistanceMin,
    // xAngleMax) and once it moves (DistanceMax, xAngleMin).
    float DistanceMax = 56.5f;
    float DistanceMin = 45.6f;
    std::vector<Template> RepeatingWinEffect;
    float xAngleMax = 46;
    float xAngleMin = 31;  // becomes 35 on start
    int EnemyCount = 0;    // enemies that have started in this scene
    int EnemiesDied = 0;   // enemies that have died in this scene

    void Awake() override;
    void Start() override;
};

}  // namespace hs
