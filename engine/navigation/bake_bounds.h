#pragma once
// What a navigation bake may cost, checked before Recast sees the level. Recast lays a grid of
// cellSize x cellSize columns over the level's footprint and cuts each column into cellHeight
// layers: a level whose navigation-static objects lie far apart asks for billions of cells
// (a crash or an abort inside Recast) or for more layers than a span can count (the top of the
// level silently cut off). Such a level is refused up front, naming the objects that stretch it.
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh_builder.h"

namespace hs {

class GameObject;

// Columns of the bake's grid (cells across times cells along): about 4 million cells, some
// hundreds of megabytes of height field at most. The shipped levels use a few hundred thousand.
inline constexpr double kMaxNavBakeColumns = 4096.0 * 1024.0;
// Cells along one side: Recast and Detour keep cell coordinates in 16 bits in places.
inline constexpr double kMaxNavBakeSideCells = 65535;
// Layers from the lowest to the highest point: a Recast span counts heights in 13 bits.
inline constexpr double kMaxNavBakeLayers = 8191;

// The grid a bake of `input` with `settings` needs.
struct NavBakeCost {
    Vector3 lo{0, 0, 0}, hi{0, 0, 0};  // bounds of the triangles
    double across = 0, along = 0;      // cells in x and in z
    double layers = 0;                 // cells in y
    double columns() const { return across * along; }
};
NavBakeCost MeasureNavBake(const NavBakeInput& input, const NavBakeSettings& settings);

// Why the bake is beyond the bounds above (one line), or empty when it is within them.
std::string NavBakeCostProblem(const NavBakeInput& input, const NavBakeSettings& settings);

// The same for the navigation of the object trees under `roots` (a scene as loaded, awake or
// not yet), naming the objects at the far ends of the axis that stretches it.
std::string NavBakeBoundsProblem(const std::vector<GameObject*>& roots);

}  // namespace hs
