#pragma once
// `heelsquad navbake`: bakes the navigation mesh of scene files and stores it beside each one
// ("scenes/race_1.json" -> "scenes/race_1.navmesh"), so the level loads without baking.
// Level generators run it after writing a scene; `heelsquad check` reports a stored mesh that
// is missing or no longer matches its level.
#include <ostream>
#include <string>
#include <vector>

namespace hs {
class AssetLibrary;
}

namespace hs::cli {

// Every FILE (none: every scene in `assetsDir`/scenes). A mesh that is up to date is left alone
// unless `force`. 0 when every file is fine, else 2.
int RunNavBake(const std::vector<std::string>& files, const std::string& assetsDir, bool force,
               std::ostream& out, std::ostream& err);

// For `check`: builds the one scene of `scene` (a build of one scene file), which throws
// SceneError when the scene is bad; then false, with a line for the user in `problem`, when it
// has navigation whose stored mesh is missing, stale or unusable. Scenes without navigation are
// fine.
bool StoredNavMeshUpToDate(AssetLibrary& scene, std::string& problem);

}  // namespace hs::cli
