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

// Null, with the reason in `error`, when nothing walkable comes out of the input.
// `surface` receives the walkable triangles (indexed, ready for Refine).
NavMeshPtr BuildNavMesh(const NavBakeInput& input, const NavBakeSettings& settings,
                        WalkableSurface& surface, std::string& error);

}  // namespace hs
