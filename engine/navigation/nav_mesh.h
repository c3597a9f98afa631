#pragma once
// Queries of the world's navigation mesh.
#include <vector>

#include "engine/engine.h"

namespace hs {

struct NavMeshHit {
    Vector3 position{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    int mask = 0;  // the area bit of the polygon found
    bool hit = false;
};

namespace NavMesh {
inline constexpr int AllAreas = -1;

// The mesh point nearest `sourcePosition` within `maxDistance`, on polygons whose area
// bit is in `areaMask`. On a miss `hit.hit` is false and the position is infinite.
bool SamplePosition(World& world, Vector3 sourcePosition, NavMeshHit& hit, float maxDistance,
                    int areaMask);
// The corners of the path between the mesh points nearest `from` and `to` (both ends
// included); a partial path when `to` cannot be reached. False when there is none.
bool CalculatePath(World& world, Vector3 from, Vector3 to, int areaMask,
                   std::vector<Vector3>& corners);
}  // namespace NavMesh

}  // namespace hs
