/*
 * Turns a collider's fields and its object's world pose into a ShapeDesc, the one description that
 * triangles and bounds are taken from. The base class works through the virtual Describe, so a new
 * shape only has to fill in its own. Enabling a collider registers it with its world's physics,
 * and disabling or destroying it unregisters it.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"

namespace hs {

// ---------------------------------------------------------------- Collider

Rigidbody* Collider::attachedRigidbody() const {
    // The nearest body wins, starting with the collider's own object. A Rigidbody without a
    // physicsHandle is passed over and the search goes on to the parents.
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->physicsHandle)
            return rb;
    return nullptr;
}

void Collider::GetWorldTriangles(std::vector<Vector3>& out) const {
    ShapeDesc d;
    // Without a shape, `out` stays as it was.
    if (Describe(d)) d.AppendTriangles(out);
}

void Collider::GetWorldBounds(Vector3& min, Vector3& max) const {
    ShapeDesc d;
    if (Describe(d)) {
        d.Bounds(min, max);
    } else {
        // No shape: the bounds shrink to a point at the object's position, with `center` not
        // applied.
        min = max = transform().position();
    }
}

void Collider::OnEnable() {
    PhysicsOf(world()).Register(*this);
}
void Collider::OnDisable() {
    PhysicsOf(world()).Unregister(*this);
}
void Collider::OnDestroy() {
    PhysicsOf(world()).Unregister(*this);
}

namespace {

// Places the shape at the collider's centre; returns the object's world scale.
Vector3 PlaceAtCenter(const Collider& c, ShapeDesc& d) {
    Vector3 pos, scale;
    Quaternion rot;
    WorldPose(c.transform(), pos, rot, scale);
    // The centre is scaled first, then rotated: (1, 0, 0) at scale 2 under a 90 degree turn about
    // y lands at pos + (0, 0, -2).
    d.position = pos + rot * (scale * c.center);
    d.rotation = rot;
    return scale;
}

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

}  // namespace

// ---------------------------------------------------------------- primitives

bool BoxCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeDesc::Kind::Box;
    Vector3 s = PlaceAtCenter(*this, d);
    // A mirroring scale must not give negative extents: size 1 at scale -3 gives 1.5.
    d.halfExtents = glm::abs(size * s) * 0.5f;
    return true;
}

bool SphereCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeDesc::Kind::Sphere;
    Vector3 s = PlaceAtCenter(*this, d);
    // A sphere stays round under uneven scale by taking the largest axis: radius 0.5 at scale (1,
    // -4, 2) becomes 2.
    d.radius = std::abs(radius) * std::max(std::abs(s.x), MaxAbs(s.y, s.z));
    return true;
}

bool CapsuleCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeDesc::Kind::Capsule;
    Vector3 s = PlaceAtCenter(*this, d);
    // Clamped because it indexes the scale below; a direction of 5 counts as z.
    d.axis = std::clamp(direction, 0, 2);
    // The two axes across the capsule: for y (1) these are z (2) and x (0).
    d.radius = std::abs(radius) * MaxAbs(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
    d.height = std::abs(height * s[d.axis]);
    return true;
}

// ---------------------------------------------------------------- mesh

namespace {
const Mesh* SourceMesh(const MeshCollider& c) {
    // A name rules out the MeshFilter, even if no primitive has that name.
    if (!c.mesh.empty()) return Mesh::Primitive(c.mesh);
    const MeshFilter* mf = c.GetComponent<MeshFilter>();
    return mf ? mf->Current() : nullptr;
}
}  // namespace

bool MeshCollider::Describe(ShapeDesc& d) const {
    const Mesh* m = SourceMesh(*this);
    if (!m) return false;
    d.kind = ShapeDesc::Kind::Mesh;
    d.meshScale = PlaceAtCenter(*this, d);
    d.mesh = m;
    // A mesh refilled in place keeps its pointer; the counts still show a change of size.
    d.meshVertices = m->vertices.size();
    d.meshTriangles = m->triangles.size();
    d.convex = convex;
    return true;
}

void MeshCollider::OnEnable() {
    // Only logs: the collider is registered regardless, and Describe returns false for as long as
    // no mesh is found.
    if (!SourceMesh(*this))
        world().log().Error("MeshCollider on " + gameObject().Path() + ": " +
                            (mesh.empty() ? std::string("no mesh named and no MeshFilter")
                                          : "no mesh named \"" + mesh + "\"") +
                            "; it collides with nothing");
    Collider::OnEnable();
}

// ---------------------------------------------------------------- reflection

HS_COMPONENT(Collider) {
    // physicsHandle is runtime state and is not listed.
    t.field("isTrigger", &Collider::isTrigger);
    t.field("center", &Collider::center);
}

HS_COMPONENT(BoxCollider) {
    t.inherit<Collider>();
    t.field("size", &BoxCollider::size);
}

HS_COMPONENT(SphereCollider) {
    t.inherit<Collider>();
    t.field("radius", &SphereCollider::radius);
}

HS_COMPONENT(CapsuleCollider) {
    t.inherit<Collider>();
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

HS_COMPONENT(MeshCollider) {
    t.inherit<Collider>();
    t.field("mesh", &MeshCollider::mesh);
    t.field("convex", &MeshCollider::convex);
}

}  // namespace hs
