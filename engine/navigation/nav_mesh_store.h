#pragma once
// Stored navigation meshes. A level's mesh depends only on its static geometry and its bake
// settings, so it is baked once (`heelsquad navbake`) and kept beside the scene file
// ("scenes/race_1.json" -> "scenes/race_1.navmesh") together with the fingerprint of what it was
// baked from. Loading the scene reads it instead of baking. When the level or its settings
// change, the fingerprints differ: the stored mesh is stale and the level bakes at load again,
// with a warning, until the mesh is written anew.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/navigation/nav_bake_source.h"
#include "engine/navigation/nav_mesh_builder.h"

namespace hs {

class AssetLibrary;

// The stored mesh of a scene file: the same path with the extension ".navmesh".
std::string StoredNavMeshPath(const std::string& sceneFile);

enum class StoredNavMeshState {
    Fresh,       // baked from exactly what the level holds now
    Missing,     // no file
    Stale,       // baked from other geometry or settings
    Unreadable,  // not a stored mesh, damaged, or written by another version
};
const char* StoredNavMeshStateName(StoredNavMeshState state);

// Reads the stored mesh at `path`; `tiles` is filled only when it is Fresh for `fingerprint`.
// Otherwise `detail` says what is wrong with it.
StoredNavMeshState ReadStoredNavMesh(const std::string& path, uint64_t fingerprint,
                                     NavMeshTiles& tiles, std::string& detail);
// Writes the mesh (to a temporary file, then renamed over the old one, so a reader never sees
// half a file). False, with the reason in `error`, when it cannot be written.
bool WriteStoredNavMesh(const std::string& path, uint64_t fingerprint, const NavMeshTiles& tiles,
                        std::string& error);

// A scene file's navigation as the tools see it, read without running the scene: its objects are
// built (not woken) in a world of their own, as `heelsquad check` builds them.
struct SceneNavMesh {
    std::string scene;       // the scene file as named in messages
    std::string storedPath;  // its stored mesh
    bool hasNavigation = false;
    StoredNavMeshState state = StoredNavMeshState::Missing;
    std::string detail;              // what is wrong with the stored mesh, when it is not Fresh
    std::vector<std::string> notes;  // problems the bake's reading found (bad settings, ...)
    NavBakeSource source;
};
// Throws SceneError when the scene file itself is bad.
SceneNavMesh InspectSceneNavMesh(const std::string& sceneFile, const std::string& assetsDir);
// The same for build scene `buildIndex` of `library` (whose first load may use a file it has
// already read).
SceneNavMesh InspectSceneNavMesh(AssetLibrary& library, int buildIndex);

// Bakes the scene's mesh and stores it, unless the stored one is Fresh (or `force`). Returns
// false, with the reason in `error`, when the bake or the write fails. `wrote` tells whether a
// file was written.
bool RefreshStoredNavMesh(SceneNavMesh& scene, bool force, bool& wrote, NavMeshTiles& tiles,
                          std::string& error);

}  // namespace hs
