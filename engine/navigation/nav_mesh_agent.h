#pragma once
// A character that walks the navigation mesh. While enabled on an active object it
// moves its object along its path after Update (game time) and keeps the object's
// height at the mesh surface + baseOffset every frame, moving or not. Moves made by
// other code while it is enabled are followed: the agent takes the transform's
// position as the start of its next step (clamped to the mesh). While disabled it
// touches nothing; enabling places it at the nearest mesh point again.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <vector>

#include "engine/engine.h"

namespace hs {

class NavigationSystem;

class NavMeshAgent : public Component {
  public:
    float speed = 3.5f;          // top speed along the path, units per second
    float acceleration = 8;      // units per second squared, speeding up and braking
    float angularSpeed = 120;    // degrees per second when turning to face the motion
    float stoppingDistance = 0;  // stops this far before the destination
    float baseOffset = 0;        // the object stands this far above the mesh surface
    // The agent's size, kept with the scene; the walkable area is shaped by the bake's
    // NavMeshBuildSettings (agentRadius, agentHeight), as with baked meshes everywhere.
    float radius = 0.5f;
    float height = 2;
    bool autoBraking = true;  // slows down so it stops at the destination
    bool updateRotation = true;
    bool updatePosition = true;
    int areaMask = -1;       // bit per navigation area the agent may walk
    bool isStopped = false;  // true: stands still but keeps its path

    // Plans a path to the mesh point nearest `target`; false when the agent is not on
    // the mesh or no mesh point is near the target. A partial path (target cut off)
    // goes as near as it can.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;
    Vector3 velocity() const { return velocity_; }
    // Overrides the velocity: with a path the agent goes on from this speed; without one
    // it slides this way, slowing down at `acceleration`.
    void SetVelocity(Vector3 v) { velocity_ = v; }
    bool isOnNavMesh() const;
    bool hasPath() const { return hasPath_; }
    bool pathPending() const { return false; }  // paths are computed at once
    float remainingDistance() const;
    void ResetPath();
    // Moves the agent (and its object) to the mesh point nearest `position`.
    bool Warp(Vector3 position);
    // Where the agent puts its object (mesh position + baseOffset).
    Vector3 nextPosition() const;

    void OnEnable() override;
    void OnDisable() override;

    // One step of the agent; the navigation system calls it after Update.
    void Simulate(float dt);
    // The mesh was baked again: find the agent's place on the new one.
    void OnMeshChanged();

  private:
    NavigationSystem* system() const;
    dtQueryFilter filter() const;
    bool Place();
    bool Replan();
    void FollowTransform();
    void FollowPath(float dt);
    void Coast(float dt);
    void WriteTransform();
    void Turn(float dt);
    // Length of the path still ahead; `slope` of a segment converts its ground length.
    float PathAhead() const;
    float SegmentSlope(size_t corner) const;

    Vector3 position_{0, 0, 0};  // on the mesh surface
    dtPolyRef poly_ = 0;
    int generation_ = -1;
    std::vector<Vector3> corners_;
    size_t nextCorner_ = 0;
    bool hasPath_ = false;
    bool hasDestination_ = false;
    // At the end of the path to `requested_`, not moved since.
    bool arrived_ = false;
    Vector3 requested_{0, 0, 0};    // what SetDestination was asked for
    Vector3 destination_{0, 0, 0};  // where the path ends
    Vector3 velocity_{0, 0, 0};
    Vector3 lastWritten_{0, 0, 0};  // the transform position the agent last set
    // Where the surface height was last looked up, and what it was: a standing agent keeps it.
    dtPolyRef heightPoly_ = 0;
    Vector3 heightAt_{0, 0, 0};
    int heightGeneration_ = -1;
};

}  // namespace hs
