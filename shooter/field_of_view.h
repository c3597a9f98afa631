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
    // The world box of an obstacle that reaches into sight, a little enlarged.
    struct ObstacleBox {
        Vector3 min, max;
    };

    Routine FindTargetsWithDelay(float delay);
    // Sizes the point list and the mesh buffers for a cone of `steps` steps, once.
    void ReserveCone(int steps, Mesh& mesh);
    // Collects the boxes of the obstacles within `radius` of `origin`.
    void GatherObstacles(const Vector3& origin, float radius);
    // Whether the segment from `origin` along the unit `dir`, `length` long, touches one of the
    // gathered boxes. A ray that touches none cannot be stopped, so it is never cast: rays are
    // the cost of sight, and most of them cross open ground.
    bool MayBeBlocked(const Vector3& origin, const Vector3& dir, float length) const;
    // ViewCast against the gathered obstacles only (the cone's origin and radius).
    ViewCastInfo CastView(float globalAngle, const Vector3& origin);
    EdgeInfo FindEdgeWith(const ViewCastInfo& minViewCast, const ViewCastInfo& maxViewCast,
                          const Vector3& origin);

    // Reused from search to search and frame to frame, so neither allocates once warm.
    std::vector<Collider*> inRange_;
    std::vector<Collider*> obstaclesNear_;
    std::vector<ObstacleBox> obstacleBoxes_;
    std::vector<Vector3> viewPoints_;
};

}  // namespace hs
