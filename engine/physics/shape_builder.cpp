/*
 * Turns a shape description into a Bullet shape and works out its inner radius alongside. Box half
 * extents and the radii of spheres and capsules are raised to a small positive minimum before
 * Bullet sees them. Only meshes use the extra storage: their scaled vertices are copied into the
 * result, and a concave shape keeps reading them, so the result must live as long as its shape is
 * in use. The description's position and rotation play no part here.
 */
#include "engine/physics/shape_builder.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

#include "engine/render/mesh.h"

namespace hs::physics_detail {

namespace {

// Floor for half extents and radii, so that a zero or negative dimension still gives a shape of
// positive size.
constexpr float kMinSize = 1e-4f;
// Bullet rounds convex shapes by this margin; kept small so thin boxes and small hulls keep
// their size, and never more than a fifth of the thinnest half extent.
constexpr float kBoxMargin = 0.04f;
constexpr float kHullMargin = 0.005f;

}  // namespace

std::unique_ptr<BuiltShape> BuildShape(const ShapeDesc& d, bool allowConcave) {
    auto out = std::make_unique<BuiltShape>();
    switch (d.kind) {
        case ShapeDesc::Kind::None:
            return nullptr;
        case ShapeDesc::Kind::Box: {
            btVector3 half(std::max(d.halfExtents.x, kMinSize), std::max(d.halfExtents.y, kMinSize),
                           std::max(d.halfExtents.z, kMinSize));
            auto box = std::make_unique<btBoxShape>(half);
            float thinnest = std::min({half.x(), half.y(), half.z()});
            // A box 0.1 thick has a half extent of 0.05, so its margin becomes 0.01 instead of
            // 0.04.
            box->setMargin(std::min(kBoxMargin, thinnest * 0.2f));
            out->innerRadius = thinnest;
            out->shape = std::move(box);
            return out;
        }
        case ShapeDesc::Kind::Sphere: {
            float r = std::max(d.radius, kMinSize);
            out->shape = std::make_unique<btSphereShape>(r);
            out->innerRadius = r;
            return out;
        }
        case ShapeDesc::Kind::Capsule: {
            float r = std::max(d.radius, kMinSize);
            // Bullet's capsule height leaves out the caps while the description counts them:
            // height 2 with radius 0.5 leaves a cylinder of 1. A height below two radii gives 0,
            // which is a sphere.
            float cylinder = std::max(0.0f, d.height - 2 * r);
            if (d.axis == 0)
                out->shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (d.axis == 2)
                out->shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            else
                out->shape = std::make_unique<btCapsuleShape>(r, cylinder);
            out->innerRadius = r;
            return out;
        }
        case ShapeDesc::Kind::Mesh: {
            if (!d.mesh || d.mesh->vertices.empty()) return nullptr;
            const auto& vs = d.mesh->vertices;
            Vector3 lo(INFINITY), hi(-INFINITY);
            out->vertices.reserve(vs.size() * 3);
            for (const Vector3& v : vs) {
                Vector3 s = d.meshScale * v;
                lo = glm::min(lo, s);
                hi = glm::max(hi, s);
                out->vertices.insert(out->vertices.end(), {s.x, s.y, s.z});
            }
            Vector3 extent = (hi - lo) * 0.5f;
            // Half the smallest side of the scaled vertices' bounding box. A flat mesh has a side
            // of 0, so the floor applies.
            out->innerRadius = std::max(kMinSize, std::min({extent.x, extent.y, extent.z}));
            bool concave = allowConcave && !d.convex;
            if (concave) {
                bool mirrored = d.meshScale.x * d.meshScale.y * d.meshScale.z < 0;
                const auto& ts = d.mesh->triangles;
                for (size_t i = 0; i + 2 < ts.size(); i += 3) {
                    int a = ts[i], b = ts[i + 1], c = ts[i + 2];
                    int n = static_cast<int>(vs.size());
                    // A triangle with a bad index is dropped, since Bullet would read outside the
                    // vertex array. If none is left, the result is null.
                    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
                    if (mirrored) std::swap(b, c);
                    out->indices.insert(out->indices.end(), {a, b, c});
                }
                if (out->indices.empty()) return nullptr;
                // Bullet keeps raw pointers into both vectors, so they must be complete by now and
                // must not be resized while the shape lives.
                out->triangles = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(out->indices.size() / 3), out->indices.data(),
                    static_cast<int>(3 * sizeof(int)), static_cast<int>(vs.size()),
                    out->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
                out->shape = std::make_unique<btBvhTriangleMeshShape>(out->triangles.get(), true);
            } else {
                auto hull = std::make_unique<btConvexHullShape>(
                    out->vertices.data(), static_cast<int>(vs.size()),
                    static_cast<int>(3 * sizeof(btScalar)));
                hull->setMargin(kHullMargin);
                // Drops points that are not corners of the hull, leaving fewer to scan in
                // collision queries.
                hull->optimizeConvexHull();
                out->shape = std::move(hull);
            }
            return out;
        }
    }
    return nullptr;
}

}  // namespace hs::physics_detail
