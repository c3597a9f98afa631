#pragma once
// The enemy soldier's eyes. Every 0.2 s it looks for combatants inside a cone in front of the
// soldier that no obstacle hides; the first one seen while the soldier is not attacking is
// engaged, and when everything seen has left the cone during an attack the attack ends. In
// every late update it rebuilds the flat fan mesh that shows the cone, cut off by obstacles.
#include <vector>

#include "engine/engine.h"
#include "engine/render/mesh.h"

namespace hs {

class Collider;
class Enemy;
class MeshFilter;

// One view ray of the drawn cone.
struct ViewCastInfo {
    bool hit = false;
    Vector3 point{0, 0, 0};  // where the ray stopped: the obstacle, or the end of sight
    float dst = 0;
    float angle = 0;  // world yaw of the ray, degrees
};

// The two points bracketing an edge between neighbouring rays (zero when not found).
struct EdgeInfo {
    Vector3 pointA{0, 0, 0};
    Vector3 pointB{0, 0, 0};
};

class FieldOfView : public Component {
  public:
    float viewRadius = 10;
    float viewAngle = 90;                         // full opening of the cone, degrees
    int targetMask = 0;                           // layers searched for targets
    int obstacleMask = 0;                         // layers that block sight
    std::vector<Ref<GameObject>> visibleTargets;  // seen by the last search
    float meshResolution = 1;                     // cone rays per degree
    int edgeResolveIterations = 4;                // bisection steps refining an edge
    float edgeDstThreshold = 0.5f;  // distance jump between neighbouring rays that is an edge
    float maskCutawayDst = 0.1f;    // every cone vertex is pushed this far forward
    Ref<MeshFilter> viewMeshFilter;
    Ref<Enemy> EnemyBehaviour;

    // The cone mesh "View Mesh", held by viewMeshFilter; none without a filter.
    Mesh* viewMesh() const;

    void Start() override;
    void LateUpdate() override;

    void FindVisibleTargets();
    void DrawFieldOfView();
    ViewCastInfo ViewCast(float globalAngle);
    EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast);
    // The horizontal direction of yaw `angleInDegrees`; the soldier's own yaw is added first
    // unless the angle is already global.
    Vector3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;

  private:
    Routine FindTargetsWithDelay(float delay);
    // ViewCast, told whether any obstacle reaches into sight at all: without one no ray can
    // hit, so none is cast (open ground is the common case, and rays are the cone's cost).
    ViewCastInfo CastView(float globalAngle, const Vector3& origin, bool obstaclesNear);

    // Reused from search to search and frame to frame, so neither allocates once warm.
    std::vector<Collider*> inRange_;
    std::vector<Collider*> obstaclesNear_;
    std::vector<Vector3> viewPoints_;
};

}  // namespace hs
