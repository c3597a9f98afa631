#include "engine/navigation/nav_mesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <thread>

#include "engine/navigation/bake_bounds.h"

namespace hs {

namespace {

// Grids above this many cells would take hundreds of megabytes: the cell size grows instead.
constexpr double kMaxGridCells = 4096.0 * 1024.0;

// Recast reserves area 0 for "not walkable", so area n is stored as n + 1 while baking.
constexpr unsigned char kRecastAreaOffset = 1;

template <class T, void (*Free)(T*)>
struct RcFree {
    void operator()(T* p) const { Free(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, RcFree<rcHeightfield, rcFreeHeightField>>;
using CompactPtr =
    std::unique_ptr<rcCompactHeightfield, RcFree<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContoursPtr = std::unique_ptr<rcContourSet, RcFree<rcContourSet, rcFreeContourSet>>;
using PolyMeshPtr = std::unique_ptr<rcPolyMesh, RcFree<rcPolyMesh, rcFreePolyMesh>>;
using DetailPtr = std::unique_ptr<rcPolyMeshDetail, RcFree<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Six times the signed volume enclosed by the triangles (positive when they face outwards).
double SignedVolume6(const std::vector<Vector3>& t) {
    double v = 0;
    // Measuring from the first vertex keeps precision for shapes far from the world origin, and a
    // flat shape comes out near 0 because `o` lies in its plane. A unit cube gives 6. `t` must not
    // be empty.
    const glm::dvec3 o(t[0]);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        glm::dvec3 a = glm::dvec3(t[i]) - o, b = glm::dvec3(t[i + 1]) - o,
                   c = glm::dvec3(t[i + 2]) - o;
        v += glm::dot(a, glm::cross(b, c));
    }
    return v;
}

}  // namespace

void NavBakeInput::AddShape(const std::vector<Vector3>& t, int area) {
    if (t.size() < 3) return;
    Vector3 lo = t[0], hi = t[0];
    for (const Vector3& p : t) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const double extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    const double volume6 = SignedVolume6(t);
    // The limit scales with the shape's size. A 10 x 10 x 0.001 slab has a volume6 of 0.6 against
    // a limit of 0.01 and counts as closed; a flat quad has 0 and counts as open.
    const bool open = std::abs(volume6) <= 1e-5 * extent * extent * extent;
    const bool flip = !open && volume6 < 0;
    auto add = [&](const Vector3& a, const Vector3& b, const Vector3& c) {
        for (const Vector3* p : {&a, &b, &c}) vertices.insert(vertices.end(), {p->x, p->y, p->z});
        areas.push_back(static_cast<unsigned char>(area));
    };
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        // Swapping the last two points reverses the normal. An open shape passes both tests and is
        // stored in both windings, so a horizontal quad has an upward side however it was wound.
        if (flip || open) add(t[i], t[i + 2], t[i + 1]);
        if (!flip) add(t[i], t[i + 1], t[i + 2]);
    }
}

void NavMeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}

namespace {

// Recast's area of each triangle: its area number when an agent can stand on it, "not walkable"
// when it is too steep (it still blocks as solid). `surface`, when given, gets the walkable ones.
std::vector<unsigned char> ClassifyTriangles(const NavBakeInput& input, const NavBakeSettings& s,
                                             WalkableSurface* surface) {
    const int ntris = input.triangleCount();
    std::vector<unsigned char> triAreas(ntris);
    const float walkableY = std::cos(s.agentMaxSlope * Mathf::Deg2Rad);
    for (int i = 0; i < ntris; ++i) {
        const float* v = &input.vertices[static_cast<size_t>(i) * 9];
        Vector3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
        Vector3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        bool walkable = len > 0 && n.y / len > walkableY;
        triAreas[i] = walkable ? static_cast<unsigned char>(input.areas[i] + kRecastAreaOffset)
                               : RC_NULL_AREA;
        if (walkable && surface) surface->Add(a, b, c);
    }
    return triAreas;
}

// The triangles worth rasterizing. A face looking straight down only ever serves as the
// ceiling of what lies below it; the undersides of the level's boxes mostly have nothing below
// them, and leaving those out halves the bake's height field without changing the mesh. A
// face is kept when anything lies in its footprint within `reach` below it. Returns the numbers
// of the triangles to rasterize.
std::vector<int> RasterizedTriangles(const NavBakeInput& input, float reach) {
    const int ntris = input.triangleCount();
    struct Box {
        Vector3 lo, hi;
    };
    std::vector<Box> boxes(ntris);
    std::vector<int> downward;
    for (int i = 0; i < ntris; ++i) {
        const float* v = &input.vertices[static_cast<size_t>(i) * 9];
        const Vector3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
        boxes[i] = {glm::min(a, glm::min(b, c)), glm::max(a, glm::max(b, c))};
        const Vector3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len > 0 && n.y < -0.9999f * len) downward.push_back(i);
    }
    std::vector<char> keep(ntris, 1);
    constexpr float kBelow = 1e-3f;
    for (int i : downward) {
        const Box& f = boxes[i];
        const float y = f.lo.y;
        bool below = false;
        for (int j = 0; j < ntris && !below; ++j) {
            const Box& o = boxes[j];
            below = j != i && o.lo.y < y - kBelow && o.hi.y >= y - reach && o.hi.x >= f.lo.x &&
                    o.lo.x <= f.hi.x && o.hi.z >= f.lo.z && o.lo.z <= f.hi.z;
        }
        keep[i] = below;
    }
    std::vector<int> kept;
    kept.reserve(ntris);
    for (int i = 0; i < ntris; ++i)
        if (keep[i]) kept.push_back(i);
    return kept;
}

}  // namespace

void BuildWalkableSurface(const NavBakeInput& input, const NavBakeSettings& settings,
                          WalkableSurface& surface) {
    surface.Clear();
    ClassifyTriangles(input, settings, &surface);
    surface.Finish();
}

namespace {

// The level's grid is cut into square tiles of this many cells a side, baked side by side on
// several threads (a large level bakes in a fraction of the time it takes in one piece). A tile
// also reads a border of cells around it, so the walkable area keeps its margins across tiles.
constexpr int kTileCells = 192;
constexpr unsigned kMaxBakeThreads = 8;

// Everything a tile's bake reads, shared by all tiles.
struct BakeJob {
    const NavBakeInput& input;
    const NavBakeSettings& settings;
    rcConfig cfg;                         // of the whole level; each tile adjusts a copy
    std::vector<int> triangles;           // the ones to rasterize
    std::vector<unsigned char> triAreas;  // Recast's area of every input triangle
    int tilesX = 1, tilesZ = 1;
};

struct BakedTile {
    std::vector<unsigned char> data;  // empty when nothing walkable lies in the tile
    int polys = 0;
    std::string error;
};

void BakeTile(const BakeJob& job, int tileX, int tileZ, BakedTile& out) {
    const NavBakeInput& input = job.input;
    rcContext ctx(false);
    rcConfig cfg = job.cfg;
    const bool tiled = job.tilesX * job.tilesZ > 1;
    if (tiled) {
        const float tileSize = kTileCells * cfg.cs;
        cfg.tileSize = kTileCells;
        cfg.borderSize = cfg.walkableRadius + 3;
        cfg.width = cfg.tileSize + 2 * cfg.borderSize;
        cfg.height = cfg.tileSize + 2 * cfg.borderSize;
        cfg.bmin[0] = job.cfg.bmin[0] + tileX * tileSize - cfg.borderSize * cfg.cs;
        cfg.bmin[2] = job.cfg.bmin[2] + tileZ * tileSize - cfg.borderSize * cfg.cs;
        cfg.bmax[0] = job.cfg.bmin[0] + (tileX + 1) * tileSize + cfg.borderSize * cfg.cs;
        cfg.bmax[2] = job.cfg.bmin[2] + (tileZ + 1) * tileSize + cfg.borderSize * cfg.cs;
    }
    // The triangles reaching into the tile and its border.
    std::vector<int> indices;
    std::vector<unsigned char> areas;
    for (int t : job.triangles) {
        const float* v = &input.vertices[static_cast<size_t>(t) * 9];
        if (tiled && (std::max({v[0], v[3], v[6]}) < cfg.bmin[0] ||
                      std::min({v[0], v[3], v[6]}) > cfg.bmax[0] ||
                      std::max({v[2], v[5], v[8]}) < cfg.bmin[2] ||
                      std::min({v[2], v[5], v[8]}) > cfg.bmax[2]))
            continue;
        for (int k = 0; k < 3; ++k) indices.push_back(t * 3 + k);
        areas.push_back(job.triAreas[t]);
    }
    if (areas.empty()) return;

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        out.error = "out of memory for the height field";
        return;
    }
    if (!rcRasterizeTriangles(&ctx, input.vertices.data(),
                              static_cast<int>(input.vertices.size() / 3), indices.data(),
                              areas.data(), static_cast<int>(areas.size()), *solid,
                              cfg.walkableClimb)) {
        out.error = "could not rasterize the level";
        return;
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        out.error = "could not build the compact height field";
        return;
    }
    solid.reset();
    // Regions by layers: the same outlines as the watershed partition in a fraction of the time
    // (it needs no distance field), with fewer, rounder polygons than the monotone one.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) ||
        !rcBuildLayerRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea)) {
        out.error = "could not build the walkable regions";
        return;
    }
    ContoursPtr contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        out.error = "could not build the region outlines";
        return;
    }
    if (contours->nconts == 0) return;  // nothing walkable here
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
        out.error = "could not build the polygons";
        return;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        out.error = "could not build the surface detail";
        return;
    }
    if (pmesh->npolys == 0) return;

    std::vector<unsigned char> polyAreas(pmesh->npolys);
    std::vector<unsigned short> polyFlags(pmesh->npolys);
    for (int i = 0; i < pmesh->npolys; ++i) {
        polyAreas[i] = static_cast<unsigned char>(pmesh->areas[i] - kRecastAreaOffset);
        polyFlags[i] = static_cast<unsigned short>(1u << polyAreas[i]);
    }

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = polyAreas.data();
    params.polyFlags = polyFlags.data();
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = job.settings.agentHeight;
    params.walkableRadius = job.settings.agentRadius;
    params.walkableClimb = job.settings.agentMaxClimb;
    params.tileX = tileX;
    params.tileY = tileZ;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        out.error = "a navigation tile holds too many polygons";
        return;
    }
    out.data.assign(data, data + dataSize);
    out.polys = pmesh->npolys;
    dtFree(data);
}

// Bakes every tile, on up to kMaxBakeThreads threads. Each tile is baked alone from the same
// shared input, so the result does not depend on how the tiles were shared out.
std::vector<BakedTile> BakeAllTiles(const BakeJob& job) {
    const int count = job.tilesX * job.tilesZ;
    std::vector<BakedTile> tiles(static_cast<size_t>(count));
    std::atomic<int> next{0};
    // A failure stays with its tile (an exception must not leave a helper thread).
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            try {
                BakeTile(job, i % job.tilesX, i / job.tilesX, tiles[i]);
            } catch (const std::exception& e) {
                tiles[i].error = std::string("the bake failed: ") + e.what();
            }
        }
    };
    const unsigned helpers = std::min({std::max(1u, std::thread::hardware_concurrency()),
                                       kMaxBakeThreads, static_cast<unsigned>(count)}) -
                             1;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    return tiles;
}

}  // namespace

bool BakeNavMeshTiles(const NavBakeInput& input, const NavBakeSettings& s, NavMeshTiles& out,
                      std::string& error) {
    out = NavMeshTiles{};
    const int nverts = static_cast<int>(input.vertices.size() / 3);
    const int ntris = input.triangleCount();
    if (ntris == 0) {
        error = "no solid collider to bake";
        return false;
    }
    if (error = NavBakeCostProblem(input, s); !error.empty()) return false;

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    rcCalcBounds(input.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    const float sizeX = cfg.bmax[0] - cfg.bmin[0], sizeZ = cfg.bmax[2] - cfg.bmin[2];
    if (double(sizeX / cfg.cs) * double(sizeZ / cfg.cs) > kMaxGridCells)
        cfg.cs = static_cast<float>(std::sqrt(double(sizeX) * sizeZ / kMaxGridCells));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;

    // A ceiling matters up to the agent's height (and its climb) above a floor; the compact
    // height field also records clearances of up to 255 cells.
    const float reach = std::max(s.agentHeight + s.agentMaxClimb, 255 * cfg.ch) + 2 * cfg.ch;
    BakeJob job{input, s, cfg, RasterizedTriangles(input, reach),
                ClassifyTriangles(input, s, nullptr)};
    // A level that fits in one tile is baked in one piece.
    if (cfg.width > kTileCells || cfg.height > kTileCells) {
        job.tilesX = (cfg.width + kTileCells - 1) / kTileCells;
        job.tilesZ = (cfg.height + kTileCells - 1) / kTileCells;
    }
    std::vector<BakedTile> baked = BakeAllTiles(job);

    int maxPolys = 0;
    for (BakedTile& tile : baked) {
        if (!tile.error.empty()) {
            error = tile.error;
            out = NavMeshTiles{};
            return false;
        }
        if (tile.data.empty()) continue;
        out.tiles.push_back(std::move(tile.data));
        maxPolys = std::max(maxPolys, tile.polys);
    }
    if (out.tiles.empty()) {
        error = "no walkable surface (too small, too steep or too low for the agent)";
        return false;
    }
    rcVcopy(out.origin, cfg.bmin);
    out.tileWidth = job.tilesX > 1 || job.tilesZ > 1 ? kTileCells * cfg.cs : sizeX;
    out.tileHeight = job.tilesX > 1 || job.tilesZ > 1 ? kTileCells * cfg.cs : sizeZ;
    out.maxTiles = job.tilesX * job.tilesZ;
    out.maxPolys = maxPolys;
    return true;
}

NavMeshPtr CreateNavMesh(const NavMeshTiles& tiles, std::string& error) {
    if (tiles.empty()) {
        error = "the mesh has no tiles";
        return nullptr;
    }
    dtNavMeshParams params{};
    rcVcopy(params.orig, tiles.origin);
    params.tileWidth = tiles.tileWidth;
    params.tileHeight = tiles.tileHeight;
    params.maxTiles = tiles.maxTiles;
    params.maxPolys = tiles.maxPolys;
    NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&params))) {
        error = "could not create the navigation mesh";
        return nullptr;
    }
    for (const std::vector<unsigned char>& tile : tiles.tiles) {
        // The live mesh links its tiles in place: it gets a copy of its own, which it frees.
        const int size = static_cast<int>(tile.size());
        auto* data = static_cast<unsigned char*>(dtAlloc(size, DT_ALLOC_PERM));
        if (!data) {
            error = "out of memory for the navigation mesh";
            return nullptr;
        }
        std::copy(tile.begin(), tile.end(), data);
        const dtStatus st = mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr);
        if (dtStatusFailed(st)) {
            dtFree(data);
            error = dtStatusDetail(st, DT_WRONG_VERSION) ? "tile data of another Detour version"
                                                         : "damaged tile data";
            return nullptr;
        }
    }
    return mesh;
}

}  // namespace hs
