/*
 * Answers two questions about the world's navigation mesh: which mesh point lies near a position,
 * and which corners lead from one position to another. Both keep no state of their own, look up
 * the NavigationSystem on each call and return false when it is absent or has no mesh. Outputs are
 * reset before these checks, so results of an earlier query never survive a failed one.
 */
#include "engine/navigation/nav_mesh.h"

#include <cmath>
#include <limits>

#include "engine/navigation/navigation_system.h"

namespace hs::NavMesh {

namespace {
// How far from the mesh the ends of a path query may lie.
constexpr Vector3 kPathEndExtents{3, 5, 3};
}  // namespace

bool SamplePosition(World& world, Vector3 source, NavMeshHit& hit, float maxDistance,
                    int areaMask) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    hit = NavMeshHit{};
    hit.position = Vector3(inf);
    hit.distance = inf;
    NavigationSystem* sys = world.system<NavigationSystem>();
    // Written as !(maxDistance > 0) so that NaN is refused along with zero and negative distances.
    if (!sys || !sys->hasMesh() || !(maxDistance > 0) || !std::isfinite(maxDistance) ||
        !std::isfinite(source.x) || !std::isfinite(source.y) || !std::isfinite(source.z))
        return false;
    Vector3 nearest;
    dtPolyRef ref = sys->FindNearest(source, Vector3(maxDistance),
                                     NavigationSystem::FilterFor(areaMask), nearest);
    if (!ref) return false;
    // With maxDistance 2, a point 1.5 away on both x and z fits the box but is 2.12 away, so it
    // counts as a miss.
    const float distance = glm::length(nearest - source);
    if (distance > maxDistance) return false;  // inside the search box, outside the sphere
    hit.position = nearest;
    hit.normal = sys->NormalOf(ref);
    hit.distance = distance;
    hit.mask = 1 << sys->AreaOf(ref);
    hit.hit = true;
    return true;
}

bool CalculatePath(World& world, Vector3 from, Vector3 to, int areaMask,
                   std::vector<Vector3>& corners) {
    corners.clear();
    NavigationSystem* sys = world.system<NavigationSystem>();
    if (!sys || !sys->hasMesh()) return false;
    const dtQueryFilter filter = NavigationSystem::FilterFor(areaMask);
    Vector3 start, end;
    dtPolyRef startRef = sys->FindNearest(from, kPathEndExtents, filter, start);
    dtPolyRef endRef = sys->FindNearest(to, kPathEndExtents, filter, end);
    return sys->FindCorners(startRef, start, endRef, end, filter, corners);
}

}  // namespace hs::NavMesh
