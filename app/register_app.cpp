/*
 * Chains type registration into one call, from the engine up through the app's own components to
 * the two games.
 */
#include "app/register_app.h"

#include "engine/core/reflection.h"
#include "engine/register_engine.h"
#include "race/register_race.h"
#include "shooter/register_shooter.h"

namespace hs {

void RegisterAppTypes() {
    HS_REGISTER_COMPONENT(StartupServices);
    HS_REGISTER_COMPONENT(Level_Manager);
    HS_REGISTER_COMPONENT(GAManager);
    HS_REGISTER_COMPONENT(HapticsNSoundManager);
}

void RegisterGameTypes() {
    RegisterEngineTypes();
    RegisterAppTypes();
    // Autopilots are asked in registration order, so race ones come before the shooter's when both
    // match a scene.
    RegisterRaceTypes();
    RegisterShooterTypes();
}

}  // namespace hs
