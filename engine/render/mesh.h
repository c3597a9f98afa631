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
    // "Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad" (unit sized, centred); nullptr if unknown.
    static const Mesh* Primitive(const std::string& name);
};

}  // namespace hs
