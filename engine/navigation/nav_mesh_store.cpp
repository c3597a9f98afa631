/*
 * Moves a scene's baked navigation mesh between memory and one binary file, and decides whether
 * that file still fits the level. Reading checks the header, body checksum, fingerprint and then
 * each tile before handing anything out; writing builds the same layout and swaps it in by rename.
 * Inspecting loads the scene into a scratch world, gathers its bake source and compares that
 * source's fingerprint with the file. Refreshing takes the inspected result, so inspection has to
 * come first, and bakes and writes when the file is not fresh or the caller forces it.
 */
#include "engine/navigation/nav_mesh_store.h"

#include <DetourNavMesh.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/input_file.h"
#include "engine/core/world_internal.h"
#include "engine/scene/asset_library.h"

namespace hs {

namespace fs = std::filesystem;

namespace {

// The file: a fixed header, then every tile as its size and its bytes. Native byte order (the
// same on every machine the game ships to); the version and the checksum catch the rest.
constexpr char kMagic[8] = {'H', 'S', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raise this when FileHeader or the tile framing changes, so that older files are refused. A
// change to the bake itself belongs in kNavBakeRecipe, which makes files stale instead.
constexpr uint32_t kFormatVersion = 1;

// Copied to and from disk as raw memory, so field order, sizes and padding are the file format.
// The checksum does not cover these fields, which is why the reader tests them one by one.
struct FileHeader {
    char magic[8];
    uint32_t version;
    uint32_t tileCount;
    uint64_t fingerprint;
    uint64_t checksum;  // of everything after the header
    float origin[3];
    float tileWidth, tileHeight;
    int32_t maxTiles, maxPolys;
};

// Xors in each byte, then multiplies, wrapping modulo 2^64, so the order of bytes counts as well
// as their values. Writer and reader share it: changing either constant makes existing files read
// as damaged.
uint64_t Checksum(const unsigned char* p, size_t n) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Rounds up to a multiple of four, as Detour pads each section of a tile: 5 becomes 8, and 8 stays
// 8.
constexpr size_t Align4(size_t n) {
    return (n + 3) & ~size_t(3);
}

// Whether a tile's own header agrees with its size, so Detour never reads past its end.
bool TileSizeMatches(const unsigned char* data, size_t size) {
    if (size < sizeof(dtMeshHeader)) return false;
    dtMeshHeader h;
    // Copied out because a tile can start at any byte offset in the file, where a dtMeshHeader may
    // not be aligned.
    std::memcpy(&h, data, sizeof h);
    if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) return false;
    // A negative count would turn into a huge size_t in the sum below, which could wrap around to
    // a plausible size.
    for (int count : {h.vertCount, h.polyCount, h.maxLinkCount, h.detailMeshCount,
                      h.detailVertCount, h.detailTriCount, h.bvNodeCount, h.offMeshConCount})
        if (count < 0) return false;
    // The sections of a Detour tile, each padded on its own. The sum must equal the stored size
    // exactly, so both a short tile and one with extra bytes are refused.
    const size_t expected = Align4(sizeof(dtMeshHeader)) + Align4(sizeof(float) * 3 * h.vertCount) +
                            Align4(sizeof(dtPoly) * h.polyCount) +
                            Align4(sizeof(dtLink) * h.maxLinkCount) +
                            Align4(sizeof(dtPolyDetail) * h.detailMeshCount) +
                            Align4(sizeof(float) * 3 * h.detailVertCount) +
                            Align4(sizeof(unsigned char) * 4 * h.detailTriCount) +
                            Align4(sizeof(dtBVNode) * h.bvNodeCount) +
                            Align4(sizeof(dtOffMeshConnection) * h.offMeshConCount);
    return expected == size;
}

}  // namespace

std::string StoredNavMeshPath(const std::string& sceneFile) {
    // Swaps the last extension only, so "a.b.json" gives "a.b.navmesh"; two scenes that differ
    // just in extension would share one file.
    return fs::path(sceneFile).replace_extension(".navmesh").string();
}

const char* StoredNavMeshStateName(StoredNavMeshState state) {
    switch (state) {
        case StoredNavMeshState::Fresh:
            return "up to date";
        case StoredNavMeshState::Missing:
            return "missing";
        case StoredNavMeshState::Stale:
            return "stale";
        case StoredNavMeshState::Unreadable:
            return "unreadable";
    }
    return "?";
}

// The checks run from cheap and general to specific, and the first that fails sets the state and
// `detail`. `tiles` is emptied at the start and assigned at the very end, so a failure halfway
// never leaves part of a mesh in it.
StoredNavMeshState ReadStoredNavMesh(const std::string& path, uint64_t fingerprint,
                                     NavMeshTiles& tiles, std::string& detail) {
    tiles = NavMeshTiles{};
    // Read like every other input: a regular file of bounded size (a FIFO or a device put in
    // its place would block or never end).
    std::vector<unsigned char> bytes;
    try {
        const std::string text = ReadInputFile(path);
        bytes.assign(text.begin(), text.end());
    } catch (const InputFileError& e) {
        if (e.missing()) {
            detail = "there is no stored mesh";
            return StoredNavMeshState::Missing;
        }
        detail = std::string("it cannot be read: ") + e.what();
        return StoredNavMeshState::Unreadable;
    }
    FileHeader h;
    if (bytes.size() < sizeof h) {
        detail = "it is too short to be a stored mesh";
        return StoredNavMeshState::Unreadable;
    }
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        detail = "it is not a stored navigation mesh";
        return StoredNavMeshState::Unreadable;
    }
    if (h.version != kFormatVersion) {
        detail = "it was written in format " + std::to_string(h.version) + ", this game reads " +
                 std::to_string(kFormatVersion);
        return StoredNavMeshState::Unreadable;
    }
    const unsigned char* body = bytes.data() + sizeof h;
    const size_t bodySize = bytes.size() - sizeof h;
    if (Checksum(body, bodySize) != h.checksum) {
        detail = "it is damaged (its checksum does not match)";
        return StoredNavMeshState::Unreadable;
    }
    // Tested after the checksum, so a damaged body reports Unreadable even when the level has
    // changed too.
    if (h.fingerprint != fingerprint) {
        detail = "the level's geometry or bake settings changed since it was baked";
        return StoredNavMeshState::Stale;
    }
    // The mesh needs room for each stored tile: 3 tiles with maxTiles 4 pass, 3 tiles with
    // maxTiles 2 do not.
    if (h.tileCount == 0 || h.maxTiles < static_cast<int32_t>(h.tileCount) || h.maxPolys <= 0) {
        detail = "its layout is damaged";
        return StoredNavMeshState::Unreadable;
    }
    NavMeshTiles out;
    std::memcpy(out.origin, h.origin, sizeof out.origin);
    out.tileWidth = h.tileWidth;
    out.tileHeight = h.tileHeight;
    out.maxTiles = h.maxTiles;
    out.maxPolys = h.maxPolys;
    size_t at = 0;
    for (uint32_t i = 0; i < h.tileCount; ++i) {
        uint32_t size = 0;
        // `at` never passes bodySize, so this subtraction cannot wrap; writing it as at + size
        // could overflow where size_t is 32 bits. One tile of 100 bytes makes a body of 104, and
        // `at` goes 0, 4, 104.
        if (bodySize - at < sizeof size) break;
        std::memcpy(&size, body + at, sizeof size);
        at += sizeof size;
        if (bodySize - at < size || !TileSizeMatches(body + at, size)) break;
        out.tiles.emplace_back(body + at, body + at + size);
        at += size;
    }
    // A break above leaves too few tiles, and bytes left over after the last one are refused as
    // well.
    if (out.tiles.size() != h.tileCount || at != bodySize) {
        detail = "its tiles are damaged";
        return StoredNavMeshState::Unreadable;
    }
    tiles = std::move(out);
    return StoredNavMeshState::Fresh;
}

bool WriteStoredNavMesh(const std::string& path, uint64_t fingerprint, const NavMeshTiles& tiles,
                        std::string& error) {
    std::vector<unsigned char> body;
    for (const std::vector<unsigned char>& tile : tiles.tiles) {
        const uint32_t size = static_cast<uint32_t>(tile.size());
        const auto* s = reinterpret_cast<const unsigned char*>(&size);
        body.insert(body.end(), s, s + sizeof size);
        body.insert(body.end(), tile.begin(), tile.end());
    }
    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = kFormatVersion;
    h.tileCount = static_cast<uint32_t>(tiles.tiles.size());
    h.fingerprint = fingerprint;
    h.checksum = Checksum(body.data(), body.size());
    std::memcpy(h.origin, tiles.origin, sizeof h.origin);
    h.tileWidth = tiles.tileWidth;
    h.tileHeight = tiles.tileHeight;
    h.maxTiles = tiles.maxTiles;
    h.maxPolys = tiles.maxPolys;

    // Placed beside the target so the rename stays within one file system, and named by process id
    // so two processes writing the same mesh do not share a temporary file.
    const std::string temp = path + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(reinterpret_cast<const char*>(body.data()),
                  static_cast<std::streamsize>(body.size()));
        out.flush();
        // One test covers a failed open, write or flush, since the stream keeps its error state.
        // The enclosing block closes the file before the rename.
        if (!out) {
            std::error_code ec;
            fs::remove(temp, ec);
            error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        error = "cannot replace " + path + ": " + ec.message();
        return false;
    }
    return true;
}

SceneNavMesh InspectSceneNavMesh(const std::string& sceneFile, const std::string& assetsDir) {
    return InspectSceneNavMesh(*AssetLibrary::SingleScene(assetsDir, sceneFile), 0);
}

SceneNavMesh InspectSceneNavMesh(AssetLibrary& lib, int buildIndex) {
    SceneNavMesh out;
    out.scene = lib.SceneFile(buildIndex);
    out.storedPath = StoredNavMeshPath(lib.ScenePath(buildIndex));
    {
        // The objects are built, read and thrown away in a world of their own; game code keeps
        // reaching the world it had.
        struct KeepCurrent {
            // Declared before `scratch`, so it is destroyed after it: the scratch world goes
            // first, then the saved one becomes current again, also when loading throws.
            World* saved = World::Current();
            ~KeepCurrent() {
                if (saved) saved->MakeCurrent();
            }
        } keep;
        World scratch;
        scratch.log().AddSink(
            [&out](LogLevel, const std::string& text) { out.notes.push_back(text); });
        std::vector<GameObject*> roots = lib.Load(scratch, buildIndex);
        // Gathered before the objects are discarded, because `roots` points into them.
        out.source = GatherNavBakeSource(roots, scratch.log());
        WorldAccess::DiscardDetached(scratch, roots);
    }
    out.hasNavigation = !out.source.empty();
    // `state` keeps its default, Missing, for a scene without navigation, so look at hasNavigation
    // first.
    if (!out.hasNavigation) return out;
    NavMeshTiles tiles;
    out.state = ReadStoredNavMesh(out.storedPath, out.source.Fingerprint(), tiles, out.detail);
    return out;
}

// Success with `wrote` false means there was nothing to do, and `tiles` is then empty. If the
// write fails after a good bake, `tiles` holds the new mesh while the scene's state stays as it
// was.
bool RefreshStoredNavMesh(SceneNavMesh& scene, bool force, bool& wrote, NavMeshTiles& tiles,
                          std::string& error) {
    wrote = false;
    tiles = NavMeshTiles{};
    if (!scene.hasNavigation) return true;
    if (scene.state == StoredNavMeshState::Fresh && !force) return true;
    if (!BakeNavMeshTiles(scene.source.input, scene.source.settings, tiles, error)) return false;
    if (!WriteStoredNavMesh(scene.storedPath, scene.source.Fingerprint(), tiles, error))
        return false;
    wrote = true;
    scene.state = StoredNavMeshState::Fresh;
    scene.detail.clear();
    return true;
}

}  // namespace hs
