#pragma once
// Tuning of a scene's navigation bake (one per scene; defaults when absent).
#include "engine/engine.h"

namespace hs {

class NavMeshBuildSettings : public Component {
  public:
    float agentRadius = 0.5f;    // walkable surface keeps this far from walls and edges
    float agentHeight = 2;       // clearance needed under overhangs
    float agentMaxClimb = 0.4f;  // highest step that is walked up
    float agentMaxSlope = 45;    // degrees
    float cellSize = 0.15f;      // horizontal resolution of the bake
    float cellHeight = 0.1f;     // vertical resolution of the bake
};

}  // namespace hs
