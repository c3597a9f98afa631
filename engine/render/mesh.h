#pragma once
// A triangle mesh: built in code (line-of-sight cones, trails) or a named primitive.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace hs {

struct Mesh {
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    std::vector<int> triangles;  // three indices a triangle

    void Clear() {
        vertices.clear();
        normals.clear();
        colors.clear();
        triangles.clear();
    }
    void RecalculateNormals();
    // Triangles wind clockwise seen from the front (x right, y up, z forward).
    // Built-in meshes, centred, built once: "Cube" (1 wide), "Sphere" (diameter 1), "Capsule" and
    // "Cylinder" (height 2, radius 0.5, along y), "Plane" (10 x 10 on xz, facing +y), "Quad"
    // (1 x 1 on xy, facing -z); nullptr if unknown.
    static const Mesh* Primitive(const std::string& name);
};

}  // namespace hs
