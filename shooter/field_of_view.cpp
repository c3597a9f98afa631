#include "shooter/field_of_view.h"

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
constexpr float kNearSlack = 0.05f;  // an obstacle just at the end of sight still counts

bool IsCombatantTag(const GameObject& go) {
    return go.CompareTag("NPC") || go.CompareTag("Player") || go.CompareTag("Partner");
}

bool IsZero(const Vector3& v) {
    return v.x == 0 && v.y == 0 && v.z == 0;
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
    for (Collider* c : inRange_) {
        GameObject& target = c->gameObject();
        if (&target == &gameObject()) continue;
        Transform& tt = c->transform();
        const Vector3 toTarget = tt.position() - origin;
        const Vector3 dir = Vec::Normalized(toTarget);
        if (!(Vec::Angle(forward, dir) < viewAngle / 2)) continue;
        const float dst = Vec::Distance(origin, tt.position());
        if (Physics::Raycast(w, origin, dir, nullptr, dst, obstacleMask)) continue;
        visibleTargets.emplace_back(&target);
        // An engagement may end this soldier or the target; look each one up afresh.
        if (IsCombatantTag(target) && EnemyBehaviour && !EnemyBehaviour->isInAttackMode())
            EnemyBehaviour->AttackOnAttackable(&tt);
    }
    if (sawSomething && visibleTargets.empty() && EnemyBehaviour &&
        EnemyBehaviour->isInAttackMode())
        EnemyBehaviour->EndAttack();
}

Vector3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
    if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
    const float a = angleInDegrees * Mathf::Deg2Rad;
    return {std::sin(a), 0, std::cos(a)};
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) {
    return CastView(globalAngle, transform().position(), true);
}

ViewCastInfo FieldOfView::CastView(float globalAngle, const Vector3& origin, bool obstaclesNear) {
    const Vector3 dir = DirFromAngle(globalAngle, true);
    RaycastHit hit;
    if (obstaclesNear && Physics::Raycast(world(), origin, dir, &hit, viewRadius, obstacleMask))
        return {true, hit.point, hit.distance, globalAngle};
    return {false, origin + dir * viewRadius, viewRadius, globalAngle};
}

EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) {
    float minAngle = minViewCast.angle;
    float maxAngle = maxViewCast.angle;
    EdgeInfo edge;
    for (int i = 0; i < edgeResolveIterations; ++i) {
        const float angle = (minAngle + maxAngle) / 2;
        const ViewCastInfo cast = ViewCast(angle);
        const bool sameSide = cast.hit == minViewCast.hit &&
                              std::fabs(minViewCast.dst - cast.dst) <= edgeDstThreshold;
        if (sameSide) {
            minAngle = angle;
            edge.pointA = cast.point;
        } else {
            maxAngle = angle;
            edge.pointB = cast.point;
        }
    }
    return edge;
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
    Physics::OverlapSphere(world(), origin, viewRadius + kNearSlack, obstaclesNear_, obstacleMask);
    const bool obstaclesNear = !obstaclesNear_.empty();

    viewPoints_.clear();
    ViewCastInfo previous;
    for (int i = 0; i <= steps; ++i) {
        const float angle = yaw - viewAngle / 2 + stepAngle * static_cast<float>(i);
        const ViewCastInfo cast = CastView(angle, origin, obstaclesNear);
        if (i > 0) {
            const bool edgeBetween =
                previous.hit != cast.hit ||
                (previous.hit && cast.hit && std::fabs(previous.dst - cast.dst) > edgeDstThreshold);
            if (edgeBetween) {
                const EdgeInfo edge = FindEdge(previous, cast);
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
