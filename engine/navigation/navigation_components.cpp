// Reflection of the navigation marker and bake settings.
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/navigation_static.h"

namespace hs {

// Binds a text name to each field of the navigation marker and the bake settings. Values are not
// range-checked here; the bake does that when it reads them, logging an error for bad ones.
HS_COMPONENT(NavigationStatic) {
    t.field("area", &NavigationStatic::area);
}

HS_COMPONENT(NavMeshBuildSettings) {
    t.field("agentRadius", &NavMeshBuildSettings::agentRadius);
    t.field("agentHeight", &NavMeshBuildSettings::agentHeight);
    t.field("agentMaxClimb", &NavMeshBuildSettings::agentMaxClimb);
    t.field("agentMaxSlope", &NavMeshBuildSettings::agentMaxSlope);
    t.field("cellSize", &NavMeshBuildSettings::cellSize);
    t.field("cellHeight", &NavMeshBuildSettings::cellHeight);
}

}  // namespace hs
