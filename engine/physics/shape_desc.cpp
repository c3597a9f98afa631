/*
 * Answers geometric questions about a collider's shape description: whether two descriptions need
 * the same shape, which triangles cover it, and which axis-aligned box holds it. Triangles and
 * bounds switch on the kind and place local points with the description's position and rotation;
 * sizes are used as stored, and mesh vertices are also multiplied by the mesh scale. Boxes,
 * spheres and capsules share one helper that fixes winding from an inside point, while meshes keep
 * their own winding.
 */
#include "engine/physics/shape_desc.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/render/mesh.h"

namespace hs {

namespace {

// Appends a triangle of a convex shape, wound so that its normal points away from `inside`.
void EmitOutward(std::vector<Vector3>& out, const Vector3& a, const Vector3& b, const Vector3& c,
                 const Vector3& inside) {
    // The squared length of n is four times the squared area, so the test is against a small
    // number, not zero: at the lower pole sin(PI) is not exactly 0 in floats, and two corners
    // merely almost coincide.
    Vector3 n = glm::cross(b - a, c - a);
    if (glm::dot(n, n) < 1e-12f) return;  // degenerate (at a pole)
    bool outward = glm::dot(n, (a + b + c) / 3.0f - inside) >= 0;
    out.push_back(a);
    out.push_back(outward ? b : c);
    out.push_back(outward ? c : b);
}

Vector3 AxisVector(int axis) {
    return axis == 0 ? Vector3(1, 0, 0) : axis == 2 ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
}

// A sphere (halfSegment 0) or capsule made of latitude rings around `axis`, in local space.
void RoundedTriangles(std::vector<Vector3>& out, const ShapeDesc& d, float radius,
                      float halfSegment) {
    // Even, so that ring kRings / 2 lies exactly on the equator, where a capsule is split. The
    // corners lie on the true surface and the flat faces slightly inside it: with 12 segments,
    // mid-edge at the equator is at about 0.966 of the radius.
    constexpr int kRings = 8;  // latitude bands, pole to pole (even)
    constexpr int kSegments = 12;
    Vector3 up = AxisVector(d.axis);
    Vector3 u = AxisVector((d.axis + 1) % 3), v = AxisVector((d.axis + 2) % 3);
    // Ring latitudes; the equator appears twice for a capsule so the cylinder joins the caps.
    std::vector<std::pair<float, float>> rings;  // (latitude angle, axial shift)
    for (int i = 0; i <= kRings; ++i) {
        float theta = Mathf::PI * float(i) / kRings;
        // With halfSegment 0.5, rings 0 to 3 shift by +0.5, ring 4 is stored at both +0.5 and
        // -0.5, and rings 5 to 8 shift by -0.5: ten rings instead of a sphere's nine.
        if (i == kRings / 2 && halfSegment > 0) {
            rings.push_back({theta, halfSegment});
            rings.push_back({theta, -halfSegment});
        } else {
            rings.push_back({theta, i < kRings / 2 ? halfSegment : -halfSegment});
        }
    }
    auto point = [&](size_t ring, int seg) {
        float theta = rings[ring].first, phi = 2 * Mathf::PI * float(seg) / kSegments;
        Vector3 local = up * (radius * std::cos(theta) + rings[ring].second) +
                        (u * std::cos(phi) + v * std::sin(phi)) * (radius * std::sin(theta));
        return d.position + d.rotation * local;
    };
    for (size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < kSegments; ++s) {
            Vector3 a = point(r, s), b = point(r, s + 1), c = point(r + 1, s + 1),
                    e = point(r + 1, s);
            EmitOutward(out, a, b, c, d.position);
            EmitOutward(out, a, c, e, d.position);
        }
}

}  // namespace

void WorldPose(const Transform& t, Vector3& position, Quaternion& rotation, Vector3& scale) {
    t.WorldPose(position, rotation, scale);
}

// Position and rotation are left out, so a description that merely moved still counts as the same
// shape. Sizes are compared exactly, without tolerance.
bool ShapeDesc::SameShape(const ShapeDesc& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::None:
            return true;
        case Kind::Box:
            return halfExtents == o.halfExtents;
        case Kind::Sphere:
            return radius == o.radius;
        case Kind::Capsule:
            return radius == o.radius && height == o.height && axis == o.axis;
        case Kind::Mesh:
            return mesh == o.mesh && meshScale == o.meshScale && convex == o.convex &&
                   meshVertices == o.meshVertices && meshTriangles == o.meshTriangles;
    }
    return false;
}

// Appends three points per triangle and never clears `out`, so several shapes can be gathered in
// one list.
void ShapeDesc::AppendTriangles(std::vector<Vector3>& out) const {
    switch (kind) {
        case Kind::None:
            return;
        case Kind::Box: {
            auto corner = [&](float x, float y, float z) {
                return position + rotation * (halfExtents * Vector3(x, y, z));
            };
            // Each face as two triangles; EmitOutward fixes the winding.
            for (int axis = 0; axis < 3; ++axis)
                for (float sign : {-1.0f, 1.0f}) {
                    Vector3 q[4];
                    const float s[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                    for (int k = 0; k < 4; ++k) {
                        Vector3 c;
                        // For axis 0 and sign 1 the corners are (1,-1,-1), (1,1,-1), (1,1,1),
                        // (1,-1,1): in order around the face, so both triangles share the diagonal
                        // q[0]-q[2].
                        c[axis] = sign;
                        c[(axis + 1) % 3] = s[k][0];
                        c[(axis + 2) % 3] = s[k][1];
                        q[k] = corner(c.x, c.y, c.z);
                    }
                    EmitOutward(out, q[0], q[1], q[2], position);
                    EmitOutward(out, q[0], q[2], q[3], position);
                }
            return;
        }
        case Kind::Sphere:
            RoundedTriangles(out, *this, radius, 0);
            return;
        case Kind::Capsule:
            // The height includes both caps: height 2 and radius 0.5 leave a half segment of 0.5.
            // A height below twice the radius gives a sphere.
            RoundedTriangles(out, *this, radius, std::max(0.0f, height * 0.5f - radius));
            return;
        case Kind::Mesh: {
            if (!mesh) return;
            // An odd number of negative factors turns triangles inside out: (-1,1,1) needs the
            // swap below, (-1,-1,1) does not.
            bool mirrored = meshScale.x * meshScale.y * meshScale.z < 0;
            const auto& vs = mesh->vertices;
            const auto& ts = mesh->triangles;
            for (size_t i = 0; i + 2 < ts.size(); i += 3) {
                int ia = ts[i], ib = ts[i + 1], ic = ts[i + 2];
                // One bad index drops its whole triangle; the rest of the mesh is still emitted.
                if (ia < 0 || ib < 0 || ic < 0 || size_t(ia) >= vs.size() ||
                    size_t(ib) >= vs.size() || size_t(ic) >= vs.size())
                    continue;
                if (mirrored) std::swap(ib, ic);
                for (int idx : {ia, ib, ic})
                    out.push_back(position + rotation * (meshScale * vs[idx]));
            }
            return;
        }
    }
}

void ShapeDesc::Bounds(Vector3& min, Vector3& max) const {
    switch (kind) {
        case Kind::None:
            min = max = position;
            return;
        case Kind::Box: {
            glm::mat3 m = glm::mat3_cast(rotation);
            Vector3 e;
            // Columns of m are the box's rotated axes, and their absolute parts add up to the
            // reach along i. Half extents (1,2,3) turned 45 degrees about Z reach about 2.12, 2.12
            // and 3.
            for (int i = 0; i < 3; ++i)
                e[i] = std::abs(m[0][i]) * halfExtents.x + std::abs(m[1][i]) * halfExtents.y +
                       std::abs(m[2][i]) * halfExtents.z;
            min = position - e;
            max = position + e;
            return;
        }
        case Kind::Sphere:
            min = position - Vector3(radius);
            max = position + Vector3(radius);
            return;
        case Kind::Capsule: {
            // Must clamp as AppendTriangles does, so both describe the same capsule. The box then
            // encloses the spheres at the segment's two ends.
            Vector3 half = rotation * (AxisVector(axis) * std::max(0.0f, height * 0.5f - radius));
            min = glm::min(position - half, position + half) - Vector3(radius);
            max = glm::max(position - half, position + half) + Vector3(radius);
            return;
        }
        case Kind::Mesh: {
            min = max = position;
            if (!mesh || mesh->vertices.empty()) return;
            // Starts inverted so the first vertex sets both corners; the return above keeps an
            // empty mesh from leaving it that way. Vertices no triangle uses count too.
            min = Vector3(INFINITY);
            max = Vector3(-INFINITY);
            for (const Vector3& v : mesh->vertices) {
                Vector3 w = position + rotation * (meshScale * v);
                min = glm::min(min, w);
                max = glm::max(max, w);
            }
            return;
        }
    }
}

}  // namespace hs
