/*
 * Brings stored navigation meshes in line with their scene files and reports whether a stored mesh
 * still fits. The bake command works through a list of files, inspecting each scene before
 * refreshing its mesh, and folds the failures into one exit code. The check does the same
 * inspection on an already opened build, but turns a bad state into a message instead of
 * refreshing the mesh.
 */
#include "cli/navbake.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>

#include "cli/tools.h"
#include "engine/navigation/nav_mesh_store.h"
#include "engine/scene/asset_library.h"

namespace hs::cli {

namespace fs = std::filesystem;

namespace {

// Sums the counts in the Detour headers, so each tile must hold at least a whole dtMeshHeader at
// its start. The header is copied out because a byte buffer should not be read through a struct
// pointer.
int PolygonCount(const NavMeshTiles& tiles) {
    int n = 0;
    for (const std::vector<unsigned char>& tile : tiles.tiles) {
        dtMeshHeader h;
        std::memcpy(&h, tile.data(), sizeof h);
        n += h.polyCount;
    }
    return n;
}

size_t ByteCount(const NavMeshTiles& tiles) {
    size_t n = 0;
    for (const std::vector<unsigned char>& tile : tiles.tiles) n += tile.size();
    return n;
}

// A scenes folder that cannot be opened gives an empty list through the error code, which the
// caller reports. Sorting is needed because directory iteration has no specified order.
std::vector<std::string> SceneFilesIn(const std::string& assetsDir) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(assetsDir) / "scenes", ec))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int RunNavBake(const std::vector<std::string>& given, const std::string& assetsDir, bool force,
               std::ostream& out, std::ostream& err) {
    const std::vector<std::string> files =
        given.empty() ? SceneFilesIn(assetsDir.empty() ? DefaultAssetsDir() : assetsDir) : given;
    if (files.empty()) {
        err << "navbake: no scene files in " << assetsDir << "/scenes\n";
        return 2;
    }
    int failed = 0;
    for (const std::string& file : files) {
        // The try sits inside the loop so that a scene that throws is counted and the remaining
        // files are still handled.
        try {
            // Without a given assets folder, each file finds its own, so one run can mix scenes
            // from different folders.
            const std::string dir = assetsDir.empty() ? AssetsDirOf(file) : assetsDir;
            SceneNavMesh scene = InspectSceneNavMesh(file, dir);
            for (const std::string& note : scene.notes) err << scene.scene << ": " << note << '\n';
            const std::string stored = StoredNavMeshPath(scene.scene);
            if (!scene.hasNavigation) {
                out << scene.scene << ": no navigation to bake\n";
                continue;
            }
            const auto start = std::chrono::steady_clock::now();
            NavMeshTiles tiles;
            bool wrote = false;
            std::string error;
            if (!RefreshStoredNavMesh(scene, force, wrote, tiles, error)) {
                err << scene.scene << ": no navigation mesh stored: " << error << '\n';
                ++failed;
                continue;
            }
            if (!wrote) {
                out << scene.scene << ": " << stored << " is up to date\n";
                continue;
            }
            // The time spans the whole refresh call, not just the baking inside it.
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            char line[160];
            std::snprintf(line, sizeof line, " (%d polygons, %.1f KB, baked in %.0f ms)\n",
                          PolygonCount(tiles), static_cast<double>(ByteCount(tiles)) / 1024, ms);
            out << scene.scene << ": wrote " << stored << line;
        } catch (const std::exception& e) {
            err << e.what() << '\n';
            ++failed;
        }
    }
    // The number of failures is not passed on: one or five failed files both give 2.
    return failed ? 2 : 0;
}

bool StoredNavMeshUpToDate(AssetLibrary& build, std::string& problem) {
    const std::string& file = build.ScenePath(0);
    const SceneNavMesh scene = InspectSceneNavMesh(build, 0);
    // `problem` is left untouched on this path, so callers should read it only after a false
    // result.
    if (!scene.hasNavigation || scene.state == StoredNavMeshState::Fresh) return true;
    const std::string stored = StoredNavMeshPath(scene.scene);
    const std::string tool = "`heelsquad navbake " + scene.scene + "`";
    if (scene.state == StoredNavMeshState::Missing)
        problem = file + ": has no stored navigation mesh (" + stored +
                  "), so the level is baked at every load; write it with " + tool;
    else
        problem = file + ": its stored navigation mesh " + stored + " is " +
                  StoredNavMeshStateName(scene.state) + " (" + scene.detail +
                  "); write it again with " + tool;
    return false;
}

}  // namespace hs::cli
