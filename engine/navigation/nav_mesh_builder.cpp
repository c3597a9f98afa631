/*
 * Turns loose world-space triangles into a single-tile Detour mesh by running Recast's stages in
 * order: rasterize, filter, compact, erode, split into regions, trace outlines, then make polygons
 * and height detail. NavBakeInput collects the triangles first and settles which way they face,
 * because BuildNavMesh decides what is walkable from each normal. Walkable triangles also go,
 * unshrunk, into the caller's WalkableSurface. The first stage that fails ends the bake with a
 * null mesh and a reason in `error`.
 */
#include "engine/navigation/nav_mesh_builder.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>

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

NavMeshPtr BuildNavMesh(const NavBakeInput& input, const NavBakeSettings& s,
                        WalkableSurface& surface, std::string& error) {
    // The surface is filled before the Recast stages that can fail, so it may hold triangles when
    // null is returned; the caller clears it then.
    surface.Clear();
    const int nverts = static_cast<int>(input.vertices.size() / 3);
    const int ntris = input.triangleCount();
    if (ntris == 0) {
        error = "no solid collider to bake";
        return nullptr;
    }
    rcContext ctx(false);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    rcCalcBounds(input.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    const float sizeX = cfg.bmax[0] - cfg.bmin[0], sizeZ = cfg.bmax[2] - cfg.bmin[2];
    // A 600 x 600 level with 0.15 cells would need 4000 x 4000 of them, about four times the
    // limit; the size grows to about 0.293, roughly 2048 x 2048. This comes before the conversions
    // below because they divide by cfg.cs.
    if (double(sizeX / cfg.cs) * double(sizeZ / cfg.cs) > kMaxGridCells)
        cfg.cs = static_cast<float>(std::sqrt(double(sizeX) * sizeZ / kMaxGridCells));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Lengths become whole cells, rounded to the strict side: height and radius up, climb down. A
    // radius of 0.5 with 0.15 cells is 3.33, so 4 cells (0.6 units) are kept clear. Recast needs
    // at least 3 cells of height.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;

    // Walkable triangles keep their area; steep ones still block as solid.
    std::vector<unsigned char> triAreas(ntris);
    const float walkableY = std::cos(s.agentMaxSlope * Mathf::Deg2Rad);
    std::vector<int> indices(static_cast<size_t>(ntris) * 3);
    for (int i = 0; i < ntris; ++i) {
        const float* v = &input.vertices[static_cast<size_t>(i) * 9];
        Vector3 a(v[0], v[1], v[2]), b(v[3], v[4], v[5]), c(v[6], v[7], v[8]);
        Vector3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        // The length test keeps zero-area triangles out of the division. With a 45 degree limit
        // walkableY is about 0.707: a 30 degree ramp (0.866) passes, a 60 degree one (0.5) does
        // not, and down-facing triangles are negative.
        bool walkable = len > 0 && n.y / len > walkableY;
        triAreas[i] = walkable ? static_cast<unsigned char>(input.areas[i] + kRecastAreaOffset)
                               : RC_NULL_AREA;
        if (walkable) surface.Add(a, b, c);
        for (int k = 0; k < 3; ++k) indices[static_cast<size_t>(i) * 3 + k] = i * 3 + k;
    }

    surface.Finish();

    HeightfieldPtr solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch)) {
        error = "out of memory for the height field";
        return nullptr;
    }
    if (!rcRasterizeTriangles(&ctx, input.vertices.data(), nverts, indices.data(), triAreas.data(),
                              ntris, *solid, cfg.walkableClimb)) {
        error = "could not rasterize the level";
        return nullptr;
    }
    // This filter can make spans walkable, such as a curb within climbing height, while the next
    // two only take walkability away at drops and under low ceilings. Running them afterwards lets
    // them judge the added spans too.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactPtr chf(rcAllocCompactHeightfield());
    if (!chf ||
        !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "could not build the compact height field";
        return nullptr;
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "could not build the walkable regions";
        return nullptr;
    }
    ContoursPtr contours(rcAllocContourSet());
    if (!contours ||
        !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        error = "could not build the region outlines";
        return nullptr;
    }
    PolyMeshPtr pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *pmesh)) {
        error = "could not build the polygons";
        return nullptr;
    }
    DetailPtr dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                         cfg.detailSampleMaxError, *dmesh)) {
        error = "could not build the surface detail";
        return nullptr;
    }
    // Detour refuses to build from zero polygons, so without this test an empty result would be
    // reported as a level that is too large.
    if (pmesh->npolys == 0) {
        error = "no walkable surface (too small, too steep or too low for the agent)";
        return nullptr;
    }

    std::vector<unsigned char> polyAreas(pmesh->npolys);
    std::vector<unsigned short> polyFlags(pmesh->npolys);
    for (int i = 0; i < pmesh->npolys; ++i) {
        polyAreas[i] = static_cast<unsigned char>(pmesh->areas[i] - kRecastAreaOffset);
        // Area 3 was baked as 4, becomes 3 again and gets flag 8, which is the bit that an area
        // mask is tested against.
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
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize)) {
        error = "the level is too large for one navigation tile";
        return nullptr;
    }
    NavMeshPtr mesh(dtAllocNavMesh());
    // DT_TILE_FREE_DATA hands `data` to the mesh only when init succeeds; on failure it still
    // belongs to this function and is freed here.
    if (!mesh || dtStatusFailed(mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "could not create the navigation mesh";
        return nullptr;
    }
    return mesh;
}

}  // namespace hs
