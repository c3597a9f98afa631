#pragma once
// Bakes a Detour navigation mesh from world-space triangles with Recast: the
// walkable tops of the level's solid shapes, shrunk by the agent radius, with
// one area number per shape (polygon flags carry one bit per area).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/navigation/walkable_surface.h"

class dtNavMesh;

namespace hs {

struct NavBakeSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45;
    float cellSize = 0.15f;
    float cellHeight = 0.1f;
};

// The bake's own recipe (Recast's tuning beyond the settings): part of a mesh's fingerprint, so
// a change to how meshes are made here makes every stored mesh stale. Raise it with such a change.
inline constexpr unsigned kNavBakeRecipe = 3;

// Area numbers are 0..kMaxNavAreas-1: each one is a bit of a 16-bit polygon flag.
inline constexpr int kMaxNavAreas = 16;

struct NavBakeInput {
    std::vector<float> vertices;       // x, y, z; three vertices a triangle
    std::vector<unsigned char> areas;  // per triangle, the area number

    // Adds a shape's triangles (three points each). Closed shapes are turned to face
    // outwards whatever their winding; open ones (a single quad) are made two-sided.
    void AddShape(const std::vector<Vector3>& triangles, int area);
    int triangleCount() const { return static_cast<int>(areas.size()); }
};

struct NavMeshDeleter {
    void operator()(dtNavMesh* mesh) const;
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;

// A baked mesh as Detour serialises it: the mesh layout and every tile's data exactly as the
// bake wrote it, before a live mesh linked it. This is what is stored beside a scene and what
// two bakes are compared by.
struct NavMeshTiles {
    float origin[3] = {0, 0, 0};
    float tileWidth = 0, tileHeight = 0;
    int maxTiles = 0, maxPolys = 0;
    std::vector<std::vector<unsigned char>> tiles;

    bool empty() const { return tiles.empty(); }
    bool operator==(const NavMeshTiles&) const = default;
};

// The walkable triangles of the input (the ones a bake may stand agents on), indexed.
void BuildWalkableSurface(const NavBakeInput& input, const NavBakeSettings& settings,
                          WalkableSurface& surface);

// Bakes the input with Recast: in one tile, or for a level wider than a tile in square tiles
// baked side by side on a few threads (the call returns once all are done; the result is the
// same however the tiles were shared out). False, with the reason in `error`, when nothing
// walkable comes out of it.
bool BakeNavMeshTiles(const NavBakeInput& input, const NavBakeSettings& settings, NavMeshTiles& out,
                      std::string& error);

// A live mesh made of copies of the tiles; null, with the reason in `error`, when Detour does
// not accept them (damaged data, or data of another Detour version).
NavMeshPtr CreateNavMesh(const NavMeshTiles& tiles, std::string& error);

}  // namespace hs
