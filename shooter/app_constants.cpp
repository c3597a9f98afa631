/*
 * Registers the tuning values by name and publishes the component through Instance. Awake does the
 * publishing, and Start then overrides one camera angle.
 */
#include "shooter/app_constants.h"

namespace hs {

HS_COMPONENT(AppConstants) {
    t.field("PlayerShootRange", &AppConstants::PlayerShootRange);
    t.field("EnemyShootRange", &AppConstants::EnemyShootRange);
    t.field("BulletRange", &AppConstants::BulletRange);
    t.field("Bullet", &AppConstants::Bullet);
    t.field("EnemyDeathEffect", &AppConstants::EnemyDeathEffect);
    t.field("AllieTemplate", &AppConstants::AllieTemplate);
    t.field("AllieMadeEffect", &AppConstants::AllieMadeEffect);
    t.field("AllieDeathEffect", &AppConstants::AllieDeathEffect);
    t.field("HealthEffectOnAllieMade", &AppConstants::HealthEffectOnAllieMade);
    t.field("HealthAdditionOnAllieMade", &AppConstants::HealthAdditionOnAllieMade);
    t.field("PickableEffect", &AppConstants::PickableEffect);
    t.field("PickableTemplates", &AppConstants::PickableTemplates);
    t.field("DistanceMax", &AppConstants::DistanceMax);
    t.field("DistanceMin", &AppConstants::DistanceMin);
    t.field("RepeatingWinEffect", &AppConstants::RepeatingWinEffect);
    t.field("xAngleMax", &AppConstants::xAngleMax);
    t.field("xAngleMin", &AppConstants::xAngleMin);
    t.field("EnemyCount", &AppConstants::EnemyCount);
    t.field("EnemiesDied", &AppConstants::EnemiesDied);
}

void AppConstants::Awake() {
    // The assignment is unconditional, so if a second component is created, Instance points to the
    // later one.
    Instance = this;
}

// Replaces both the default of 31 and any value loaded for the field. Code that reads xAngleMin
// before this step still gets the earlier value.
void AppConstants::Start() {
    // The play framing's pitch is fixed by the game, whatever the scene holds.
    xAngleMin = 35;
}

}  // namespace hs
