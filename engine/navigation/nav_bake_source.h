#pragma once
// What a level's navigation mesh is baked from: the solid colliders of the objects under
// NavigationStatic markers and the scene's NavMeshBuildSettings. The mesh is a pure function of
// this, so its fingerprint tells whether a stored mesh still belongs to the level.
#include <cstdint>
#include <vector>

#include "engine/navigation/nav_mesh_builder.h"

namespace hs {

class GameObject;
class Log;

struct NavBakeSource {
    NavBakeInput input;
    NavBakeSettings settings;

    bool empty() const { return input.triangleCount() == 0; }
    // A hash of the triangles (positions to 1/1024 of a unit), their areas, the settings and
    // the bake's own recipe: any change that could change the mesh changes it.
    uint64_t Fingerprint() const;
};

// Reads the bake input from the object trees under `roots`, awake or not yet (a scene being
// loaded, or one built for checking). Settings the bake cannot use fall back to their defaults
// with an error line on `log` naming the object and the field.
NavBakeSource GatherNavBakeSource(const std::vector<GameObject*>& roots, Log& log);

}  // namespace hs
