#include "desktop/render/rig_meshes.h"

#include <cmath>
#include <vector>

namespace hs::desktop {

namespace {

constexpr int kAround = 10;

struct Ring {
    float y, radius, normalRadial, normalY;
};

// Revolves the rings (top to bottom) about the y axis and joins neighbours, each triangle
// turned so that it faces the way its vertex normals point (the built-in meshes' rule).
Mesh Revolve(const std::vector<Ring>& rings) {
    Mesh m;
    for (const Ring& r : rings)
        for (int k = 0; k <= kAround; ++k) {
            const float a = 2 * Mathf::PI * static_cast<float>(k) / kAround;
            const float s = std::sin(a), c = std::cos(a);
            m.vertices.emplace_back(r.radius * s, r.y, r.radius * c);
            m.normals.push_back(
                Vec::Normalized(Vector3(r.normalRadial * s, r.normalY, r.normalRadial * c)));
        }
    const auto add = [&m](int a, int b, int c) {
        const Vector3 face =
            glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
        if (glm::dot(face, face) < 1e-12f) return;
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0) std::swap(b, c);
        m.triangles.insert(m.triangles.end(), {a, b, c});
    };
    const int row = kAround + 1;
    for (int i = 0; i + 1 < static_cast<int>(rings.size()); ++i)
        for (int k = 0; k < kAround; ++k) {
            const int a = i * row + k, b = a + 1, c = a + row, d = c + 1;
            add(a, c, b);
            add(b, c, d);
        }
    return m;
}

// Quarter-circle rings of a cap: from the pole (angle 90) to the equator (0), or down.
void Cap(std::vector<Ring>& rings, float centreY, float from, float to, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const float deg = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        const float a = deg * Mathf::Deg2Rad;
        rings.push_back(
            {centreY + 0.5f * std::sin(a), 0.5f * std::cos(a), std::cos(a), std::sin(a)});
    }
}

}  // namespace

Mesh CoarseSphere() {
    std::vector<Ring> rings;
    Cap(rings, 0, 90, -90, 6);
    Mesh m = Revolve(rings);
    m.name = "CoarseSphere";
    return m;
}

Mesh CoarseCapsule() {
    std::vector<Ring> rings;
    Cap(rings, 0.5f, 90, 0, 3);
    Cap(rings, -0.5f, 0, -90, 3);
    Mesh m = Revolve(rings);
    m.name = "CoarseCapsule";
    return m;
}

}  // namespace hs::desktop
