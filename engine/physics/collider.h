#pragma once
// Colliders: the solid or trigger shapes of an object. The physics system keeps
// a Bullet object for each enabled collider of an active object.
#include <vector>

#include "engine/engine.h"

namespace hs {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
public:
    bool isTrigger = false;
    Vector3 center{0, 0, 0};

    // The rigid body this collider moves with (on its object or a parent), if any.
    Rigidbody* attachedRigidbody() const;
    // The shape's triangles in world space, three points a triangle (navigation bakes from these).
    virtual void GetWorldTriangles(std::vector<Vector3>& out) const = 0;
    // World-space bounds of the shape.
    virtual void GetWorldBounds(Vector3& min, Vector3& max) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Internal to the physics system.
    void* physicsHandle = nullptr;
};

}  // namespace hs
