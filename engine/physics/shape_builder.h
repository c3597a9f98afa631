#pragma once
// Bullet shapes made from shape descriptions. Internal to the physics system.
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/shape_desc.h"

namespace hs::physics_detail {

// A Bullet shape and the triangle storage it reads from (meshes).
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> triangles;
    // Half the thickness of its thinnest part: how big a swept sphere fits inside.
    float innerRadius = 0;
};

// `allowConcave` false turns a triangle mesh into its convex hull (parts of a rigid body).
// Returns null when the description has nothing to collide with (an empty mesh).
std::unique_ptr<BuiltShape> BuildShape(const ShapeDesc& desc, bool allowConcave);

}  // namespace hs::physics_detail
