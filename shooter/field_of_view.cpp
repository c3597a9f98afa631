#include "shooter/field_of_view.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "engine/render/mesh_filter.h"
#include "shooter/enemy.h"

namespace hs {

HS_COMPONENT(FieldOfView) {
    t.field("viewRadius", &FieldOfView::viewRadius);
    t.field("viewAngle", &FieldOfView::viewAngle);
    t.field("targetMask", &FieldOfView::targetMask);
    t.field("obstacleMask", &FieldOfView::obstacleMask);
    t.field("visibleTargets", &FieldOfView::visibleTargets);
    t.field("meshResolution", &FieldOfView::meshResolution);
    t.field("edgeResolveIterations", &FieldOfView::edgeResolveIterations);
    t.field("edgeDstThreshold", &FieldOfView::edgeDstThreshold);
    t.field("maskCutawayDst", &FieldOfView::maskCutawayDst);
    t.field("viewMeshFilter", &FieldOfView::viewMeshFilter);
    t.field("EnemyBehaviour", &FieldOfView::EnemyBehaviour);
}

namespace {

constexpr float kSearchDelay = 0.2f;
constexpr const char* kViewMeshName = "View Mesh";
// An obstacle just at the end of sight still counts, and obstacle boxes are enlarged by this
// (plus a little of their size) so that a ray grazing a face is still cast.
constexpr float kNearSlack = 0.05f;
constexpr float kBoxRelativeSlack = 1e-3f;
// Room kept for the obstacles that reach into sight, and the largest cone whose buffers are
// sized ahead (larger ones simply grow).
constexpr size_t kObstaclesReserved = 16;
constexpr int kMostConeSteps = 4096;
// Targets in range and in sight a search starts with room for: in a crowd's battle the lists
// seldom grow while it goes on.
constexpr size_t kTargetsReserved = 64;

bool IsCombatantTag(const GameObject& go) {
    return go.CompareTag("NPC") || go.CompareTag("Player") || go.CompareTag("Partner");
}

bool IsZero(const Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
}

// Refines the edge between two neighbouring view rays by bisection, with `cast` for the rays.
template <class Cast>
EdgeInfo Bisect(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast, int iterations,
                float dstThreshold, Cast cast) {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    EdgeInfo edge;
    for (int i = 0; i < iterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2;
        const ViewCastInfo middle = cast(angle);
        // The distance is always compared with the first ray's, whatever the hit states.
        const bool sameSide = middle.hit == minViewCast.hit &&
                              std::fabs(minViewCast.dst - middle.dst) <= dstThreshold;
        if (sameSide) {
            minAngle = angle;
            edge.pointA = middle.point;
        } else {
            maxAngle = angle;
            edge.pointB = middle.point;
        }
    }
    return edge;
}

}  // namespace

Mesh* FieldOfView::viewMesh() const {
    return viewMeshFilter ? &viewMeshFilter->mesh : nullptr;
}

void FieldOfView::Start() {
    if (Mesh* mesh = viewMesh()) {
        mesh->Clear();
        mesh->name = kViewMeshName;
    }
    EnemyBehaviour = GetComponent<Enemy>();
    inRange_.reserve(kTargetsReserved);
    visibleTargets.reserve(kTargetsReserved);
    StartRoutine(FindTargetsWithDelay(kSearchDelay));
}

void FieldOfView::LateUpdate() {
    DrawFieldOfView();
}

Routine FieldOfView::FindTargetsWithDelay(float delay) {
    while (EnemyBehaviour && !EnemyBehaviour->isDead()) {
        co_await Wait(delay);
        FindVisibleTargets();
    }
}

void FieldOfView::FindVisibleTargets() {
    const bool sawSomething = !visibleTargets.empty();
    visibleTargets.clear();
    World& w = world();
    const Transform& self = transform();
    const Vector3 origin = self.position();
    const Vector3 forward = self.forward();
    Physics::OverlapSphere(w, origin, viewRadius, inRange_, targetMask);
    // Every line of sight ends at a target's position: only obstacles that reach within the
    // farthest of those can hide anything.
    float farthest = 0;
    for (const Collider* c : inRange_)
        farthest = std::max(farthest, Vec::Distance(origin, c->transform().position()));
    bool obstaclesKnown = false;
    for (Collider* c : inRange_) {
        GameObject& target = c->gameObject();
        if (&target == &gameObject()) continue;
        Transform& tt = c->transform();
        const Vector3 toTarget = tt.position() - origin;
        const Vector3 dir = Vec::Normalized(toTarget);
        if (!(Vec::Angle(forward, dir) < viewAngle / 2)) continue;
        const float dst = Vec::Distance(origin, tt.position());
        // A target that has moved meanwhile (an engagement can move things) or stands on
        // the soldier itself gets a full ray.
        const bool withinGathered = dst <= farthest && glm::dot(dir, dir) > 0.5f;
        if (withinGathered && !obstaclesKnown) {
            GatherObstacles(origin, farthest);
            obstaclesKnown = true;
        }
        const bool mayBeHidden = !withinGathered || MayBeBlocked(origin, dir, dst);
        if (mayBeHidden && Physics::Raycast(w, origin, dir, nullptr, dst, obstacleMask)) continue;
        visibleTargets.emplace_back(&target);
        // An engagement may end this soldier or the target; look each one up afresh.
        if (IsCombatantTag(target) && EnemyBehaviour && !EnemyBehaviour->isInAttackMode()) {
            EnemyBehaviour->AttackOnAttackable(&tt);
            obstaclesKnown = false;  // what it started may have put something in the way
        }
    }
    if (sawSomething && visibleTargets.empty() && EnemyBehaviour &&
        EnemyBehaviour->isInAttackMode())
        EnemyBehaviour->EndAttack();
}

void FieldOfView::ReserveCone(int steps, Mesh& mesh) {
    // Every ray adds its point and every gap between two rays at most two edge points, so the
    // buffers are sized once for the largest cone and never grow while the soldier lives.
    if (steps < 0 || steps > kMostConeSteps) return;
    const size_t points = static_cast<size_t>(steps) * 3 + 1;
    if (viewPoints_.capacity() >= points) return;
    viewPoints_.reserve(points);
    mesh.vertices.reserve(points + 1);
    mesh.normals.reserve(points + 1);
    mesh.triangles.reserve(points * 3);
}

void FieldOfView::GatherObstacles(const Vector3& origin, float radius) {
    obstaclesNear_.reserve(kObstaclesReserved);
    // Boxes only: every obstacle found here is tested again by the ray it may block, so a few
    // extra ones near the sphere cost a ray, never a different answer.
    Physics::OverlapSphereBounds(world(), origin, radius + kNearSlack, obstaclesNear_,
                                 obstacleMask);
    obstacleBoxes_.reserve(std::max(obstaclesNear_.capacity(), kObstaclesReserved));
    obstacleBoxes_.clear();
    for (const Collider* c : obstaclesNear_) {
        ObstacleBox box;
        c->GetWorldBounds(box.min, box.max);
        const Vector3 slack = Vector3{kNearSlack} + (box.max - box.min) * kBoxRelativeSlack;
        obstacleBoxes_.push_back({box.min - slack, box.max + slack});
    }
}

bool FieldOfView::MayBeBlocked(const Vector3& origin, const Vector3& dir, float length) const {
    const float reach = length + kNearSlack;
    for (const ObstacleBox& box : obstacleBoxes_) {
        // The slab test: the part of the segment inside each pair of parallel faces.
        float enter = 0, leave = reach;
        for (int axis = 0; axis < 3 && enter <= leave; ++axis) {
            const float o = origin[axis], d = dir[axis];
            if (std::fabs(d) < 1e-9f) {
                if (o < box.min[axis] || o > box.max[axis]) leave = -1;
                continue;
            }
            float t0 = (box.min[axis] - o) / d, t1 = (box.max[axis] - o) / d;
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        // Anything not a clean miss (NaN included) may be blocked: cast the ray.
        if (!(enter > leave)) return true;
    }
    return false;
}

Vector3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
    const float a = angleInDegrees * Mathf::Deg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) {
    const Vector3 origin = transform().position();
    const Vector3 dir = DirFromAngle(globalAngle, true);
    RaycastHit hit;
    if (Physics::Raycast(world(), origin, dir, &hit, viewRadius, obstacleMask))
        return {true, hit.point, hit.distance, globalAngle};
    return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

ViewCastInfo FieldOfView::CastView(float globalAngle, const Vector3& origin) {
    const Vector3 dir = DirFromAngle(globalAngle, true);
    RaycastHit hit;
    // The obstacles gathered around the soldier are all a ray of the cone can meet.
    if (MayBeBlocked(origin, dir, viewRadius) &&
        Physics::RaycastAmong(world(), obstaclesNear_, origin, dir, &hit, viewRadius, obstacleMask))
        return {true, hit.point, hit.distance, globalAngle};
    return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) {
    return Bisect(minViewCast, maxViewCast, edgeResolveIterations, edgeDstThreshold,
                  [this](float angle) { return ViewCast(angle); });
}

EdgeInfo FieldOfView::FindEdgeWith(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast,
                                   const Vector3& origin) {
    return Bisect(minViewCast, maxViewCast, edgeResolveIterations, edgeDstThreshold,
                  [this, &origin](float angle) { return CastView(angle, origin); });
}

void FieldOfView::DrawFieldOfView() {
    Mesh* mesh = viewMesh();
    if (!mesh) return;
    const int steps = Mathf::RoundToInt(viewAngle * meshResolution);
    const float stepAngle = steps != 0 ? viewAngle / static_cast<float>(steps) : 0;
    const Transform& self = transform();
    const float yaw = self.eulerAngles().y;
    const Vector3 origin = self.position();
    // A ray of sight can only end on an obstacle that reaches into the sight sphere.
    GatherObstacles(origin, viewRadius);

    viewPoints_.clear();
    ReserveCone(steps, *mesh);
    ViewCastInfo previous;
    for (int i = 0; i <= steps; ++i) {
        const float angle = yaw - viewAngle / 2 + stepAngle * static_cast<float>(i);
        const ViewCastInfo cast = CastView(angle, origin);
        if (i > 0) {
            const bool edgeBetween =
                previous.hit != cast.hit ||
                (previous.hit && cast.hit && std::fabs(previous.dst - cast.dst) > edgeDstThreshold);
            if (edgeBetween) {
                const EdgeInfo edge = FindEdgeWith(previous, cast, origin);
                if (!IsZero(edge.pointA)) viewPoints_.push_back(edge.pointA);
                if (!IsZero(edge.pointB)) viewPoints_.push_back(edge.pointB);
            }
        }
        viewPoints_.push_back(cast.point);
        previous = cast;
    }

    // A fan around the soldier, in its local space; buffers keep their capacity.
    const Matrix4 toLocal = self.worldToLocalMatrix();
    const size_t points = viewPoints_.size();
    mesh->vertices.resize(points + 1);
    mesh->vertices[0] = Vector3{0, 0, 0};
    for (size_t k = 0; k < points; ++k)
        mesh->vertices[k + 1] =
            Vector3(toLocal * glm::vec4(viewPoints_[k], 1.0f)) + Vector3{0, 0, maskCutawayDst};
    const size_t triangles = points >= 2 ? points - 1 : 0;
    mesh->triangles.resize(triangles * 3);
    for (size_t k = 0; k < triangles; ++k) {
        mesh->triangles[k * 3] = 0;
        mesh->triangles[k * 3 + 1] = static_cast<int>(k + 1);
        mesh->triangles[k * 3 + 2] = static_cast<int>(k + 2);
    }
    mesh->colors.clear();
    mesh->RecalculateNormals();
}

}  // namespace hs
