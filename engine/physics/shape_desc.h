#pragma once
// A collider's shape as it stands in the world: kind, world pose of its centre and its
// dimensions with the object's scale applied. The physics world, the triangle export for the
// navigation bake and the bounds are all made from this one description.
#include <vector>

#include "engine/core/math.h"

namespace hs {

struct Mesh;
class Transform;

struct ShapeDesc {
    enum class Kind { None, Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::None;
    Vector3 position{0, 0, 0};  // world position of the shape's centre
    Quaternion rotation{1, 0, 0, 0};
    Vector3 halfExtents{0, 0, 0};  // box
    float radius = 0;              // sphere, capsule
    float height = 0;              // capsule: end to end, caps included
    int axis = 1;                  // capsule: 0 x, 1 y, 2 z
    const Mesh* mesh = nullptr;    // mesh: vertices in the object's space ...
    Vector3 meshScale{1, 1, 1};    // ... scaled by this before the pose applies
    size_t meshVertices = 0;       // sizes at description time: a mesh refilled with other
    size_t meshTriangles = 0;      // sizes (a mesh filter filled late) is rebuilt
    bool convex = false;           // mesh: use its convex hull

    bool SameShape(const ShapeDesc& o) const;
    bool SamePose(const ShapeDesc& o) const {
        return position == o.position && rotation == o.rotation;
    }
    // World-space triangles, three points each, wound so that cross(b - a, c - a) points out of
    // solid shapes (mesh triangles keep the mesh's own winding, flipped for mirrored scales).
    void AppendTriangles(std::vector<Vector3>& out) const;
    void Bounds(Vector3& min, Vector3& max) const;
};

// A transform's world position, rotation and per-axis scale in one walk up its parents (the
// scale composes per axis, as lossy scale does).
void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale);

}  // namespace hs
