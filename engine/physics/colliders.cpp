#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"

namespace hs {

// ---------------------------------------------------------------- Collider

Rigidbody* Collider::attachedRigidbody() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->physicsHandle)
            return rb;
    return nullptr;
}

void Collider::GetWorldTriangles(std::vector<Vector3>& out) const {
    ShapeDesc d;
    if (Describe(d)) d.AppendTriangles(out);
}

void Collider::GetWorldBounds(Vector3& min, Vector3& max) const {
    ShapeDesc d;
    if (Describe(d)) {
        d.Bounds(min, max);
    } else {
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

void PlaceAtCenter(const Collider& c, ShapeDesc& d) {
    d.position = c.transform().TransformPoint(c.center);
    d.rotation = c.transform().rotation();
}

float MaxAbs(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}

}  // namespace

// ---------------------------------------------------------------- primitives

bool BoxCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeDesc::Kind::Box;
    PlaceAtCenter(*this, d);
    d.halfExtents = glm::abs(size * transform().lossyScale()) * 0.5f;
    return true;
}

bool SphereCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeDesc::Kind::Sphere;
    PlaceAtCenter(*this, d);
    Vector3 s = transform().lossyScale();
    d.radius = std::abs(radius) * std::max(std::abs(s.x), MaxAbs(s.y, s.z));
    return true;
}

bool CapsuleCollider::Describe(ShapeDesc& d) const {
    d.kind = ShapeDesc::Kind::Capsule;
    PlaceAtCenter(*this, d);
    Vector3 s = transform().lossyScale();
    d.axis = std::clamp(direction, 0, 2);
    d.radius = std::abs(radius) * MaxAbs(s[(d.axis + 1) % 3], s[(d.axis + 2) % 3]);
    d.height = std::abs(height * s[d.axis]);
    return true;
}

// ---------------------------------------------------------------- mesh

namespace {
const Mesh* SourceMesh(const MeshCollider& c) {
    if (!c.mesh.empty()) return Mesh::Primitive(c.mesh);
    return nullptr;  // no mesh filter component yet: only named primitives
}
}  // namespace

bool MeshCollider::Describe(ShapeDesc& d) const {
    const Mesh* m = SourceMesh(*this);
    if (!m) return false;
    d.kind = ShapeDesc::Kind::Mesh;
    PlaceAtCenter(*this, d);
    d.mesh = m;
    d.meshScale = transform().lossyScale();
    d.convex = convex;
    return true;
}

void MeshCollider::OnEnable() {
    if (!SourceMesh(*this))
        world().log().Error("MeshCollider on " + gameObject().Path() + ": " +
                            (mesh.empty() ? std::string("no mesh given")
                                          : "no mesh named \"" + mesh + "\"") +
                            "; it collides with nothing");
    Collider::OnEnable();
}

// ---------------------------------------------------------------- reflection

HS_COMPONENT(Collider) {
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
