/*
 * Bakes a scene's marked colliders into a Detour mesh and answers nearest-point, path, movement
 * and height queries on it. SceneLoading and Rebake both end in Bake, which replaces the mesh and
 * then notifies the agents, while PostUpdate steps them each frame. Nearest points and moved
 * positions get their height corrected from the walkable triangles in surface_; path corners keep
 * the mesh's own height. With no mesh, query_ and mesh_ are null and the queries report failure or
 * return a fallback. FindCorners works in member buffers, so its calls must not overlap.
 */
#include "engine/navigation/navigation_system.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_build_settings.h"
#include "engine/navigation/navigation_static.h"
#include "engine/physics/collider.h"

namespace hs {

HS_WORLD_SYSTEM(NavigationSystem, 20);

namespace {

constexpr int kMaxPathPolys = 1024;
// Size of the search's node pool. A search that uses it up gives a partial path, which FindCorners
// accepts.
constexpr int kMaxQueryNodes = 4096;
constexpr int kMaxVisited = 16;

// What the bake reads from a scene's objects. Staged objects have not woken, so
// activity and the colliders' fields are read directly.
struct BakeSources {
    NavBakeInput input;
    const NavMeshBuildSettings* settings = nullptr;
    std::vector<Vector3> triangles;
    Log* log = nullptr;

    // Walks depth first with the area inherited from the nearest enabled marker at or above the
    // object; -1 means none yet, so colliders there are skipped. With a root marked 0 and a child
    // marked 3, the child's subtree bakes as 3 and its siblings as 0. An inactive object drops its
    // whole subtree, which is why children can be passed `true`. The first settings found in this
    // order win.
    void Gather(GameObject& go, bool parentActive, int area) {
        if (!parentActive || !go.activeSelf() || go.isMarkedForDestroy()) return;
        if (auto* s = go.GetComponent<NavMeshBuildSettings>(); s && !settings) settings = s;
        if (auto* marker = go.GetComponent<NavigationStatic>(); marker && marker->enabled())
            area = CheckedArea(*marker);
        if (area >= 0) {
            std::vector<Collider*> colliders;
            go.GetComponents(colliders);
            for (Collider* c : colliders) {
                if (!c->enabled() || c->isTrigger) continue;
                triangles.clear();
                c->GetWorldTriangles(triangles);
                input.AddShape(triangles, area);
            }
        }
        for (Transform* child : go.transform().children()) Gather(child->gameObject(), true, area);
    }

    int CheckedArea(const NavigationStatic& marker) const {
        if (marker.area >= 0 && marker.area < kMaxNavAreas) return marker.area;
        // 17 becomes 15 and -2 becomes 0. A negative area left as it is would read as "no marker"
        // in Gather and silently drop the geometry.
        int clamped = std::clamp(marker.area, 0, kMaxNavAreas - 1);
        log->Error("navigation: " + marker.gameObject().Path() + " NavigationStatic.area " +
                   std::to_string(marker.area) + " is outside 0.." +
                   std::to_string(kMaxNavAreas - 1) + "; baked as area " + std::to_string(clamped));
        return clamped;
    }
};

std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The scene's tuning, each value checked: a value the bake cannot use falls back to
// its default with an error line naming the object and the field.
NavBakeSettings ReadSettings(const NavMeshBuildSettings* s, Log& log) {
    NavBakeSettings out;
    if (!s) return out;
    auto take = [&](const char* name, float value, float& into, float lo, float hi) {
        // On rejection `into` is left alone and still holds the default from NavBakeSettings,
        // which is also the value the message prints.
        if (std::isfinite(value) && value >= lo && value <= hi) {
            into = value;
            return;
        }
        log.Error("navigation: " + s->gameObject().Path() + " NavMeshBuildSettings." + name +
                  " = " + Num(value) + " is outside " + Num(lo) + ".." + Num(hi) + "; using " +
                  Num(into));
    };
    take("agentRadius", s->agentRadius, out.agentRadius, 0, 50);
    take("agentHeight", s->agentHeight, out.agentHeight, 0.01f, 100);
    take("agentMaxClimb", s->agentMaxClimb, out.agentMaxClimb, 0, 100);
    // Staying below 90 degrees keeps the cosine limit above zero, so walls never count as
    // walkable. The two cell sizes below must be above zero because the bake divides by them.
    take("agentMaxSlope", s->agentMaxSlope, out.agentMaxSlope, 0, 89.9f);
    take("cellSize", s->cellSize, out.cellSize, 0.01f, 10);
    take("cellHeight", s->cellHeight, out.cellHeight, 0.01f, 10);
    return out;
}

}  // namespace

NavigationSystem::NavigationSystem(World& world) : WorldSystem(world) {}
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::QueryDeleter::operator()(dtNavMeshQuery* q) const {
    dtFreeNavMeshQuery(q);
}

void NavigationSystem::SceneLoading(const std::vector<GameObject*>& roots) {
    Bake(roots);
}

void NavigationSystem::Rebake() {
    std::vector<GameObject*> roots;
    const int scene = world().GetActiveScene().id;
    // Only parentless objects of the active scene are collected, since Gather reaches the children
    // itself. Objects marked for destruction are left out so that their geometry does not stay in
    // the new mesh.
    for (auto& o : world().objects())
        if (o && !o->transform().parent() && o->sceneId() == scene && !o->isMarkedForDestroy())
            roots.push_back(o.get());
    Bake(roots);
}

void NavigationSystem::Clear() {
    // The query points into the mesh, so it goes first. Raising generation_ lets a polygon
    // reference taken from the old mesh be told apart from a current one.
    query_.reset();
    mesh_.reset();
    surface_.Clear();
    ++generation_;
}

void NavigationSystem::Bake(const std::vector<GameObject*>& roots) {
    BakeMesh(roots);
    // Agents that live on (kept across a scene load, or made before a rebake) find their place.
    for (size_t i = 0; i < agents_.size(); ++i)
        if (NavMeshAgent* a = agents_[i].get()) a->OnMeshChanged();
}

void NavigationSystem::BakeMesh(const std::vector<GameObject*>& roots) {
    Clear();
    BakeSources sources;
    sources.log = &world().log();
    for (GameObject* r : roots) sources.Gather(*r, true, -1);
    if (sources.input.triangleCount() == 0) return;  // a scene without navigation

    const NavBakeSettings settings = ReadSettings(sources.settings, world().log());
    std::string error;
    NavMeshPtr mesh = BuildNavMesh(sources.input, settings, surface_, error);
    if (!mesh) {
        surface_.Clear();
        world().log().Error("navigation: no mesh baked: " + error);
        return;
    }
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!query || dtStatusFailed(query->init(mesh.get(), kMaxQueryNodes))) {
        surface_.Clear();
        world().log().Error("navigation: no mesh baked: out of memory for path queries");
        return;
    }
    // Both members are set only once both objects are ready, so neither exists without the other.
    // Moving the pointer does not move the mesh, so the address given to query->init stays valid.
    mesh_ = std::move(mesh);
    query_ = std::move(query);
    // The mesh rounds heights up to whole cells and its detail may stray a cell more.
    refineBelow_ = 2 * settings.cellHeight + 0.01f;
    // With cells 0.1 high, the surface is looked for from 0.21 below the mesh height to 0.11 above
    // it. The range is kept narrow so that a floor above or below is not picked instead.
    refineAbove_ = settings.cellHeight + 0.01f;
    pathPolys_.resize(kMaxPathPolys);
    straightPath_.resize(kMaxPathPolys * 3);
}

void NavigationSystem::PostUpdate(float dt) {
    bool dead = false;
    for (size_t i = 0; i < agents_.size(); ++i) {
        if (NavMeshAgent* a = agents_[i].get())
            a->Simulate(dt);
        else
            dead = true;
    }
    // Dead entries are removed after the loop so that no live agent shifts position and misses its
    // step.
    if (dead) std::erase_if(agents_, [](const Ref<NavMeshAgent>& r) { return !r; });
}

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    // Adding an agent twice has no effect; a second entry would step it twice a frame.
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
    // The default mask -1 becomes 0xffff and admits all 16 areas, 9 admits areas 0 and 3, and 0
    // admits nothing.
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

dtPolyRef NavigationSystem::FindNearest(const Vector3& point, const Vector3& halfExtents,
                                        const dtQueryFilter& filter, Vector3& nearest) const {
    auto finite = [](const Vector3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    };
    if (!query_ || !finite(point) || !finite(halfExtents)) return 0;
    dtPolyRef ref = 0;
    float out[3];
    if (dtStatusFailed(query_->findNearestPoly(&point.x, &halfExtents.x, &filter, &ref, out)))
        return 0;
    // Detour reports success with a zero reference when the search box holds no matching polygon,
    // so the reference is tested as well. `nearest` is untouched whenever 0 is returned.
    if (ref) nearest = Vector3(out[0], Refined(out[0], out[2], out[1]), out[2]);
    return ref;
}

float NavigationSystem::Refined(float x, float z, float meshY) const {
    return surface_.Refine(x, z, meshY, refineBelow_, refineAbove_);
}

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
    // This also covers a route longer than kMaxPathPolys: it is cut at 1024 polygons, the last one
    // differs from endRef, and the goal moves onto it. Without that, the straight path would aim
    // at a point outside its corridor.
    if (pathPolys_[npolys - 1] != endRef)
        query_->closestPointOnPoly(pathPolys_[npolys - 1], &end.x, &goal.x, nullptr);
    int ncorners = 0;
    st = query_->findStraightPath(&start.x, &goal.x, pathPolys_.data(), npolys,
                                  straightPath_.data(), nullptr, nullptr, &ncorners, kMaxPathPolys);
    if (dtStatusFailed(st) || ncorners == 0) return false;
    for (int i = 0; i < ncorners; ++i)
        corners.emplace_back(straightPath_[i * 3], straightPath_[i * 3 + 1],
                             straightPath_[i * 3 + 2]);
    return true;
}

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
    // Detour slides the point along walls but does not set its height to the surface, so it is
    // looked up on the polygon where the move ended. `ref` and `pos` change together or not at
    // all.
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
    // The lookup rejects references that do not belong to this mesh, giving -1, which no baked
    // area uses.
    if (!mesh_ || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return -1;
    return poly->getArea();
}

Vector3 NavigationSystem::NormalOf(dtPolyRef ref) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (!mesh_ || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly))) return vec3::up;
    // Newell's normal of the polygon; Detour polygons wind clockwise seen from above.
    Vector3 n(0);
    // Summing over every edge tolerates corners in a straight line. A unit square through (0,0),
    // (0,1), (1,1), (1,0) in x and z sums to (0, 2, 0), twice its area, and normalizes to straight
    // up.
    for (int i = 0; i < poly->vertCount; ++i) {
        const float* a = &tile->verts[poly->verts[i] * 3];
        const float* b = &tile->verts[poly->verts[(i + 1) % poly->vertCount] * 3];
        n.x += (a[1] - b[1]) * (a[2] + b[2]);
        n.y += (a[2] - b[2]) * (a[0] + b[0]);
        n.z += (a[0] - b[0]) * (a[1] + b[1]);
    }
    float len = glm::length(n);
    if (len <= 1e-8f) return vec3::up;
    n /= len;
    return n.y < 0 ? -n : n;
}

}  // namespace hs
