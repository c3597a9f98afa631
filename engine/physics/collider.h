#pragma once
// Colliders: the solid or trigger shapes of an object. The physics system keeps
// a Bullet object for each enabled collider of an active object.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/shape_desc.h"
#include "engine/render/primitive_name.h"

namespace hs {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
  public:
    bool isTrigger = false;
    Vector3 center{0, 0, 0};  // in the object's local space

    // The rigid body this collider moves with (on its object or a parent), if any.
    Rigidbody* attachedRigidbody() const;
    // The shape's triangles in world space, three points a triangle (navigation bakes from these).
    // Works on colliders that are not awake yet: it reads only the fields and the transform.
    virtual void GetWorldTriangles(std::vector<Vector3>& out) const;
    // World-space bounds of the shape.
    virtual void GetWorldBounds(Vector3& min, Vector3& max) const;
    // The shape as it stands in the world now; false when there is none (an unknown mesh).
    virtual bool Describe(ShapeDesc& out) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Internal to the physics system.
    void* physicsHandle = nullptr;
};

class BoxCollider : public Collider {
  public:
    Vector3 size{1, 1, 1};
    bool Describe(ShapeDesc& out) const override;
};

class SphereCollider : public Collider {
  public:
    float radius = 0.5f;
    bool Describe(ShapeDesc& out) const override;
};

class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;  // 0 x, 1 y, 2 z
    bool Describe(ShapeDesc& out) const override;
};

// A triangle mesh: a primitive by name ("Cube", "Plane", ...), or, when `mesh` is empty, the
// mesh of a MeshFilter on the same object (taken when it is first filled or resized; edits that
// keep its sizes need the collider re-enabled). A non-convex mesh without a rigid body collides
// as triangles (hit from their front side); `convex`, and any mesh that moves with a rigid body,
// uses the convex hull.
class MeshCollider : public Collider {
  public:
    PrimitiveName mesh;  // a plain string to game code; scene files must name a primitive
    bool convex = false;
    bool Describe(ShapeDesc& out) const override;
    void OnEnable() override;
};

}  // namespace hs
