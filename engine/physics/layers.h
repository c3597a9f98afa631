#pragma once
// Layer masks of the physics queries: bit n stands for layer n.
#include "engine/core/game_object.h"

namespace hs::Physics {

// Every layer but "Ignore Raycast".
inline constexpr int DefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
inline constexpr int AllLayers = ~0;

}  // namespace hs::Physics
