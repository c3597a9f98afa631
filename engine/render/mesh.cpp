#include "engine/render/mesh.h"

#include <cmath>
#include <map>

namespace hs {

void Mesh::RecalculateNormals() {
    // Area-weighted face normals summed per vertex: the cross product's length is twice the
    // triangle's area, so large faces count more. Triangles wind clockwise seen from the
    // front, which with x right, y up, z forward makes cross(b - a, c - a) point outwards.
    normals.assign(vertices.size(), Vector3(0, 0, 0));
    const size_t n = vertices.size();
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const size_t a = static_cast<size_t>(triangles[i]);
        const size_t b = static_cast<size_t>(triangles[i + 1]);
        const size_t c = static_cast<size_t>(triangles[i + 2]);
        if (a >= n || b >= n || c >= n) continue;  // a bad index draws nothing
        const Vector3 face = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3& v : normals) v = Vec::Normalized(v);
}

namespace {

// A ring of a surface of revolution about the y axis: its height, radius and the normal's
// radial and vertical parts.
struct ProfilePoint {
    float y, radius, normalRadial, normalY;
};

constexpr int kAroundSegments = 24;

// Adds triangle (a, b, c) unless it is degenerate, wound so that it faces the way its
// vertex normals point.
void AddTriangle(Mesh& m, int a, int b, int c) {
    const Vector3 face = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
    if (glm::dot(face, face) < 1e-14f) return;
    const Vector3 outward = m.normals[a] + m.normals[b] + m.normals[c];
    if (glm::dot(face, outward) < 0) std::swap(b, c);
    m.triangles.insert(m.triangles.end(), {a, b, c});
}

// Revolves each strip of profile points (top to bottom) about the y axis; neighbouring rings
// of a strip are joined, strips are not (so caps keep hard edges).
void Revolve(Mesh& m, const std::vector<std::vector<ProfilePoint>>& strips) {
    for (const auto& strip : strips) {
        const int first = static_cast<int>(m.vertices.size());
        for (const ProfilePoint& p : strip) {
            for (int k = 0; k <= kAroundSegments; ++k) {
                const float angle = 2 * Mathf::PI * static_cast<float>(k) / kAroundSegments;
                const float s = std::sin(angle), c = std::cos(angle);
                m.vertices.emplace_back(p.radius * s, p.y, p.radius * c);
                m.normals.push_back(
                    Vec::Normalized(Vector3(p.normalRadial * s, p.normalY, p.normalRadial * c)));
            }
        }
        const int row = kAroundSegments + 1;
        for (int r = 0; r + 1 < static_cast<int>(strip.size()); ++r) {
            for (int k = 0; k < kAroundSegments; ++k) {
                const int a = first + r * row + k, b = a + 1, c = a + row, d = c + 1;
                AddTriangle(m, a, c, d);
                AddTriangle(m, a, d, b);
            }
        }
    }
}

// Half a sphere's profile from angle `from` to `to` (0 = top pole, PI = bottom pole).
std::vector<ProfilePoint> Arc(float radius, float centreY, float from, float to, int steps) {
    std::vector<ProfilePoint> out;
    for (int i = 0; i <= steps; ++i) {
        const float t = from + (to - from) * static_cast<float>(i) / steps;
        out.push_back(
            {centreY + radius * std::cos(t), radius * std::sin(t), std::sin(t), std::cos(t)});
    }
    return out;
}

void AddQuad(Mesh& m, Vector3 centre, Vector3 u, Vector3 v, Vector3 normal) {
    const int first = static_cast<int>(m.vertices.size());
    for (Vector3 corner : {centre - u - v, centre - u + v, centre + u + v, centre + u - v}) {
        m.vertices.push_back(corner);
        m.normals.push_back(normal);
    }
    AddTriangle(m, first, first + 1, first + 2);
    AddTriangle(m, first, first + 2, first + 3);
}

Mesh Cube() {
    Mesh m;
    const Vector3 axes[3] = {vec3::right, vec3::up, vec3::forward};
    for (int i = 0; i < 3; ++i) {
        const Vector3 n = axes[i], u = axes[(i + 1) % 3] * 0.5f, v = axes[(i + 2) % 3] * 0.5f;
        AddQuad(m, n * 0.5f, u, v, n);
        AddQuad(m, -n * 0.5f, u, v, -n);
    }
    return m;
}

Mesh Sphere() {
    Mesh m;
    Revolve(m, {Arc(0.5f, 0, 0, Mathf::PI, 16)});
    return m;
}

Mesh Capsule() {
    Mesh m;
    auto top = Arc(0.5f, 0.5f, 0, Mathf::PI / 2, 8);
    auto bottom = Arc(0.5f, -0.5f, Mathf::PI / 2, Mathf::PI, 8);
    top.insert(top.end(), bottom.begin(), bottom.end());  // the straight wall joins the two
    Revolve(m, {top});
    return m;
}

Mesh Cylinder() {
    Mesh m;
    Revolve(m, {{{1, 0, 0, 1}, {1, 0.5f, 0, 1}},
                {{1, 0.5f, 1, 0}, {-1, 0.5f, 1, 0}},
                {{-1, 0.5f, 0, -1}, {-1, 0, 0, -1}}});
    return m;
}

Mesh Plane() {
    Mesh m;
    constexpr int kCells = 10;
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x) {
            m.vertices.emplace_back(x - kCells / 2.0f, 0, z - kCells / 2.0f);
            m.normals.push_back(vec3::up);
        }
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const int a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            AddTriangle(m, a, c, d);
            AddTriangle(m, a, d, b);
        }
    return m;
}

Mesh Quad() {
    Mesh m;
    AddQuad(m, vec3::zero, Vector3(0.5f, 0, 0), Vector3(0, 0.5f, 0), vec3::back);
    return m;
}

std::map<std::string, Mesh> BuildPrimitives() {
    std::map<std::string, Mesh> all;
    all["Cube"] = Cube();
    all["Sphere"] = Sphere();
    all["Capsule"] = Capsule();
    all["Cylinder"] = Cylinder();
    all["Plane"] = Plane();
    all["Quad"] = Quad();
    for (auto& [name, mesh] : all) mesh.name = name;
    return all;
}

}  // namespace

const Mesh* Mesh::Primitive(const std::string& name) {
    static const std::map<std::string, Mesh> primitives = BuildPrimitives();
    auto it = primitives.find(name);
    return it == primitives.end() ? nullptr : &it->second;
}

}  // namespace hs
