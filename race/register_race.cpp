/*
 * Registers the race's component types with the engine in one call, then has the bot add itself.
 */
#include "race/register_race.h"

#include "engine/core/reflection.h"

namespace hs {

// Declared by hand, so its signature and namespace must match the definition or linking fails.
void RegisterRaceAutopilot();  // race_autopilot.cpp

void RegisterRaceTypes() {
    // the level and the player
    HS_REGISTER_COMPONENT(Game_Manager);
    HS_REGISTER_COMPONENT(CharacterMovements);
    HS_REGISTER_COMPONENT(Collision_Detect);
    HS_REGISTER_COMPONENT(Shoes_Controller);
    HS_REGISTER_COMPONENT(PlayerAI_Controller);
    // the rivals
    HS_REGISTER_COMPONENT(AI_Controller);
    HS_REGISTER_COMPONENT(Ai_Controller2);
    // support
    HS_REGISTER_COMPONENT(BoundLimits);
    HS_REGISTER_COMPONENT(CameraFollow);
    HS_REGISTER_COMPONENT(LerpSmooth);
    HS_REGISTER_COMPONENT(Spawn_Comtroller);

    // The bot's file registers nothing on its own; without this call no "race" autopilot would
    // exist.
    RegisterRaceAutopilot();
}

}  // namespace hs
