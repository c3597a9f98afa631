/*
 * Keeps one live Detour mesh and its query object for the world, and lets agents and path requests
 * use them. A scene load or a rebake gathers the level's bake source, installs either the stored
 * tiles or freshly baked ones, then tells the surviving agents. Queries work on Detour polygon
 * references, and surface heights are corrected against the walkable triangles kept in surface_.
 * Mesh, query, surface and origin change together, and each change raises the generation so that
 * old polygon references can be recognised.
 */
#include "engine/navigation/navigation_system.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/navigation/nav_bake_source.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_store.h"
#include "engine/scene/asset_library.h"

namespace hs {

namespace {

// Limits both the polygons of a path and its corners; the scratch buffers are sized from it.
constexpr int kMaxPathPolys = 1024;
// Detour's pool of search nodes. A search that uses it up still yields a path to the best polygon
// found so far.
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxVisited = 16;

}  // namespace

NavigationSystem::NavigationSystem(World& world) : WorldSystem(world) {}
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::QueryDeleter::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

void NavigationSystem::SceneLoading(const std::vector<GameObject*>& roots) {
    // A scene read from a file has its mesh stored beside it; scenes made in code bake.
    StoredMesh stored;
    const int index = world().GetActiveScene().buildIndex;
    if (auto* lib = dynamic_cast<const AssetLibrary*>(world().sceneSource());
        lib && index >= 0 && index < lib->SceneCount()) {
        stored.path = StoredNavMeshPath(lib->ScenePath(index));
        stored.scene = lib->SceneFile(index);
    }
    // Without a stored path the mesh is baked with no warning, since there is no file to write
    // anew.
    Build(roots, stored.path.empty() ? nullptr : &stored);
}

void NavigationSystem::Rebake() {
    std::vector<GameObject*> roots;
    const int scene = world().GetActiveScene().id;
    // Takes the live roots of the active scene; skips empty slots, children, objects of other
    // scenes and those about to be destroyed.
    for (auto& o : world().objects())
        if (o && !o->transform().parent() && o->sceneId() == scene && !o->isMarkedForDestroy())
            roots.push_back(o.get());
    Build(roots, nullptr);
}

// The query holds a raw pointer to the mesh, so it is freed first. The generation rises even when
// no mesh follows, and by two when a bake fails (BuildMesh clears before and after), so compare it
// for inequality, not for steps of one.
void NavigationSystem::Clear() {
    query_.reset();
    mesh_.reset();
    surface_.Clear();
    origin_ = MeshOrigin::None;
    ++generation_;
}

void NavigationSystem::Build(const std::vector<GameObject*>& roots, const StoredMesh* stored) {
    BuildMesh(roots, stored);
    // Agents that live on (kept across a scene load, or made before a rebake) find their place.
    for (size_t i = 0; i < agents_.size(); ++i)
        if (NavMeshAgent* a = agents_[i].get()) a->OnMeshChanged();
}

void NavigationSystem::BuildMesh(const std::vector<GameObject*>& roots, const StoredMesh* stored) {
    Clear();
    const NavBakeSource source = GatherNavBakeSource(roots, world().log());
    if (source.empty()) return;  // a scene without navigation

    if (stored) {
        NavMeshTiles tiles;
        std::string detail;
        const StoredNavMeshState state =
            ReadStoredNavMesh(stored->path, source.Fingerprint(), tiles, detail);
        // Install runs only for a Fresh file. If Detour refuses the tiles, `detail` takes its
        // reason and the warning below says "unusable", as the state is neither Missing nor Stale.
        if (state == StoredNavMeshState::Fresh && Install(tiles, source.settings, detail)) {
            // The file holds Detour tiles alone, so the triangles for height correction come from
            // the gathered source on either route.
            BuildWalkableSurface(source.input, source.settings, surface_);
            origin_ = MeshOrigin::Stored;
            return;
        }
        const std::string storedName = StoredNavMeshPath(stored->scene);
        const std::string tool = "`heelsquad navbake " + stored->scene + "`";
        world().log().Warning(
            state == StoredNavMeshState::Missing
                ? "navigation: " + stored->scene + " has no stored navigation mesh (" + storedName +
                      "), so it is baked at every load; write it with " + tool
                : "navigation: the stored navigation mesh " + storedName + " is " +
                      (state == StoredNavMeshState::Stale ? "stale" : "unusable") + " (" + detail +
                      "), so the level is baked at load; write it again with " + tool);
    }

    NavMeshTiles tiles;
    std::string error;
    // Both steps write to the same `error`, and the second is skipped when the first fails, so the
    // log shows the reason of the step that stopped.
    if (!BakeNavMeshTiles(source.input, source.settings, tiles, error) ||
        !Install(tiles, source.settings, error)) {
        Clear();
        world().log().Error("navigation: no mesh baked: " + error);
        return;
    }
    BuildWalkableSurface(source.input, source.settings, surface_);
    origin_ = MeshOrigin::Baked;
}

// Mesh and query are completed in locals and moved in at the end, so a failure leaves the members
// alone. Moving the mesh pointer does not move the mesh, so the query's pointer to it stays valid.
// Call Clear first: mesh_ is replaced before query_, and an older query would be left pointing at
// a freed mesh.
bool NavigationSystem::Install(const NavMeshTiles& tiles, const NavBakeSettings& settings,
                               std::string& error) {
    NavMeshPtr mesh = CreateNavMesh(tiles, error);
    if (!mesh) return false;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes))) {
        error = "out of memory for path queries";
        return false;
    }
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    // The mesh rounds heights up to whole cells and its detail may stray a cell more.
    refineBelow_ = 2 * settings.cellHeight + 0.01f;
    // With a cellHeight of 0.1 the two limits are 0.21 below and 0.11 above.
    refineAbove_ = settings.cellHeight + 0.01f;
    pathPolys_.resize(kMaxPathPolys);
    straightPath_.resize(kMaxPathPolys * 3);
    return true;
}

void NavigationSystem::PostUpdate(float dt) {
    bool dead = false;
    for (size_t i = 0; i < agents_.size(); ++i) {
        if (NavMeshAgent* a = agents_[i].get())
            a->Simulate(dt);
        else
            dead = true;
    }
    // Dead references are erased after the loop, so no index shifts while agents are being moved.
    if (dead) std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    // An agent listed twice would be simulated twice a frame.
    for (auto& r : agents_)
        if (r.get() == &agent) return;
    agents_.emplace_back(&agent);
}

void NavigationSystem::RemoveAgent(const NavMeshAgent& agent) {
    std::erase_if(agents_, [&](const Ref<NavMeshAgent>& r) { return r.RawUnchecked() == &agent; });
}

// ---------------------------------------------------------------- queries

dtQueryFilter NavigationSystem::FilterFor(int areaMask) {
    dtQueryFilter f;
    // Area n is bit n, so areas 0 and 3 make mask 9. Bits above 15 are dropped, -1 admits all
    // sixteen areas, and 0 admits none, because Detour wants at least one shared flag.
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

dtPolyRef NavigationSystem::FindNearest(const Vector3& point, const Vector3& halfExtents,
                                        const dtQueryFilter& filter, Vector3& nearest) const {
    auto finite = [](const Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    // NaN or infinite input counts as nothing found. `nearest` is written only when a polygon is
    // returned.
    if (!query_ || !finite(point) || !finite(halfExtents)) return 0;
    dtPolyRef ref = 0;
    float out[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, out)))
        return 0;
    if (ref) nearest = Vector3(out[0], Refined(out[0], out[2], out[1]), out[2]);
    return ref;
}

float NavigationSystem::Refined(float x, float z, float meshY) const {
    return surface_.Refine(x, z, meshY, refineBelow_, refineAbove_);
}

// Finds the chain of polygons first, then pulls a straight line through it to get the corners.
// Both stages use the shared scratch buffers, so two calls must not run at once.
bool NavigationSystem::FindCorners(dtPolyRef startRef, const Vector3& start, dtPolyRef endRef,
                                   const Vector3& end, const dtQueryFilter& filter,
                                   std::vector<Vector3>& corners) {
    corners.clear();
    if (!query_ || !startRef || !endRef) return false;
    int npolys = 0;
    dtStatus st = query_->findPath(startRef, endRef, &start.x, &end.x, &filter, pathPolys_.data(),
                                   &npolys, kMaxPathPolys);
    if (dtStatusFailed(st) || npolys == 0) return false;
    // A partial path stops at its last polygon: aim at the point of it nearest the goal.
    Vector3 goal = end;
    // The last polygon differs from endRef when the goal is out of reach; the straight path must
    // end inside the chain it is given.
    if (pathPolys_[npolys - 1] != endRef)
        query_->closestPointOnPoly(pathPolys_[npolys - 1], &end.x, &goal.x, nullptr);
    int ncorners = 0;
    st = query_->findStraightPath(&start.x, &goal.x, pathPolys_.data(), npolys,
                                  straightPath_.data(), nullptr, nullptr, &ncorners, kMaxPathPolys);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    // Corners lie flat, three floats each: corner 2 is floats 6, 7 and 8.
    for (int i = 0; i < ncorners; ++i)
        corners.emplace_back(straightPath_[i * 3], straightPath_[i * 3 + 1],
                             straightPath_[i * 3 + 2]);
    return true;
}

// `ref` and `pos` change together or not at all, so a failed move leaves the agent on a matching
// pair.
void NavigationSystem::MoveAlongSurface(dtPolyRef& ref, Vector3& pos, const Vector3& target,
                                        const dtQueryFilter& filter) {
    if (!query_ || !ref) return;
    dtPolyRef visited[kMaxVisited];
    int nvisited = 0;
    Vector3 result = pos;
    if (dtStatusFailed(query_->moveAlongSurface(ref, &pos.x, &target.x, &filter, &result.x, visited,
                                                &nvisited, kMaxVisited)) ||
        nvisited == 0)
        return;
    ref = visited[nvisited - 1];
    // Detour's slide does not put the result on the surface, so its height is looked up here, with
    // the old height as the fallback.
    result.y = SurfaceHeight(ref, result, pos.y);
    pos = result;
}

float NavigationSystem::SurfaceHeight(dtPolyRef ref, const Vector3& pos, float fallback) const {
    float h = fallback;
    if (!query_ || !ref || dtStatusFailed(query_->getPolyHeight(ref, &pos.x, &h))) {
        // Just outside the polygon (rounding at its edge): its nearest point has the height.
        float closest[3];
        if (query_ && ref &&
            dtStatusSucceed(query_->closestPointOnPoly(ref, &pos.x, closest, nullptr)))
            return Refined(pos.x, pos.z, closest[1]);
        return fallback;
    }
    return Refined(pos.x, pos.z, h);
}

int NavigationSystem::AreaOf(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // -1 cannot be mistaken for an area, as those start at 0. A stale reference fails here as
    // well.
    if (!mesh_ || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return -1;
    return poly->getArea();
}

Vector3 NavigationSystem::NormalOf(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!mesh_ || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return vec3::up;
    // Newell's normal of the polygon; Detour polygons wind clockwise seen from above.
    Vector3 n(0);
    // Summed over all edges, with the modulo joining the last vertex to the first, so slightly
    // non-flat polygons work too. The flat unit square (x, z) = (0,0), (0,1), (1,1), (1,0) gets
    // n.y = 2 from its third edge and 0 from the others, which normalises to straight up.
    for (int i = 0; i < poly->vertCount; ++i) {
        const float* a = &tile->verts[poly->verts[i] * 3];
        const float* b = &tile->verts[poly->verts[(i + 1) % poly->vertCount] * 3];
        n.x += (a[1] - b[1]) * (a[2] + b[2]);
        n.y += (a[2] - b[2]) * (a[0] + b[0]);
        n.z += (a[0] - b[0]) * (a[1] + b[1]);
    }
    float len = glm::length(n);
    // A polygon with almost no area has no usable direction, and dividing by its length could give
    // NaN.
    if (len <= 1e-8f) return vec3::up;
    n /= len;
    return n.y < 0 ? -n : n;
}

}  // namespace hs
