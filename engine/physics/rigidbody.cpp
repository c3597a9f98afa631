/*
 * Sends a rigid body's velocity, force and pose calls to its Bullet body while physicsHandle is
 * set, and to the component's stored values or its transform otherwise. Velocity and force calls
 * reach Bullet at once, whereas move targets wait on the proxy for the next step. The scene code
 * fills and clears the handle, so each call looks it up afresh. Loading and saving of the settings
 * follows at the end.
 */
#include "engine/physics/rigidbody.h"

#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/scene_impl.h"

namespace hs {

using physics_detail::BodyProxy;
using physics_detail::ToBt;
using physics_detail::ToHs;

namespace {
BodyProxy* ProxyOf(const Rigidbody& rb) {
    return static_cast<BodyProxy*>(rb.physicsHandle);
}
}  // namespace

Vector3 Rigidbody::velocity() const {
    BodyProxy* b = ProxyOf(*this);
    return b ? ToHs(b->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vector3& v) {
    velocity_ = v;
    if (BodyProxy* b = ProxyOf(*this); b && !isKinematic) b->body->setLinearVelocity(ToBt(v));
}

Vector3 Rigidbody::angularVelocity() const {
    BodyProxy* b = ProxyOf(*this);
    return b ? ToHs(b->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    angularVelocity_ = w;
    if (BodyProxy* b = ProxyOf(*this); b && !isKinematic && !freezeRotation)
        b->body->setAngularVelocity(ToBt(w));
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    BodyProxy* b = ProxyOf(*this);
    if (!b || isKinematic) return;  // only bodies in a physics world respond
    btRigidBody& body = *b->body;
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides a force by the mass, so multiplying first leaves the acceleration as
            // given.
            body.applyCentralForce(ToBt(force * mass));
            break;
        case ForceMode::Impulse:
            // A force of 10 on a mass of 2 adds 5 to the velocity. The lower bound avoids a
            // division by zero and matches the one in RebuildBody.
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(force / std::max(mass, 1e-4f)));
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + ToBt(force));
            break;
    }
}

void Rigidbody::MovePosition(const Vector3& p) {
    if (BodyProxy* b = ProxyOf(*this)) {
        // Only recorded here: SyncBody uses the target in a sync with dt above 0 and WriteBack
        // clears it, so a second call before the step replaces the first.
        b->hasMovePosition = true;
        b->movePosition = p;
    } else {
        transform().SetPosition(p);
    }
}

void Rigidbody::MoveRotation(const Quaternion& q) {
    if (BodyProxy* b = ProxyOf(*this)) {
        b->hasMoveRotation = true;
        b->moveRotation = glm::normalize(q);
    } else {
        transform().SetRotation(q);
    }
}

Vector3 Rigidbody::position() const {
    BodyProxy* b = ProxyOf(*this);
    // A body waiting for its rebuild is out of the world and will restart from the transform, so
    // the transform is what counts.
    if (!b || !b->inWorld) return transform().position();
    // The Bullet body sits at object pose * offset. With an offset of (0, 1, 0), no rotation and
    // the body at (0, 6, 0), the object is at (0, 5, 0).
    return ToHs((b->body->getWorldTransform() * b->offset.inverse()).getOrigin());
}

Quaternion Rigidbody::rotation() const {
    BodyProxy* b = ProxyOf(*this);
    if (!b || !b->inWorld) return transform().rotation();
    return glm::normalize(ToHs((b->body->getWorldTransform() * b->offset.inverse()).getRotation()));
}

void Rigidbody::OnEnable() {
    PhysicsOf(world()).Register(*this);
}

void Rigidbody::OnDisable() {
    PhysicsOf(world()).Unregister(*this);
}

void Codec<CollisionDetectionMode>::Load(CollisionDetectionMode& v, const Json& j,
                                         LoadContext& ctx) {
    // Names and numbers both load; other input is reported and v is not assigned.
    if (j == "Discrete" || j == 0)
        v = CollisionDetectionMode::Discrete;
    else if (j == "Continuous" || j == 1)
        v = CollisionDetectionMode::Continuous;
    else
        ctx.Fail("expected \"Discrete\" or \"Continuous\", got " + DescribeJson(j));
}

Json Codec<CollisionDetectionMode>::Dump(CollisionDetectionMode v) {
    return v == CollisionDetectionMode::Continuous ? "Continuous" : "Discrete";
}

HS_COMPONENT(Rigidbody) {
    t.field("mass", &Rigidbody::mass);
    t.field("drag", &Rigidbody::drag);
    t.field("angularDrag", &Rigidbody::angularDrag);
    t.field("useGravity", &Rigidbody::useGravity);
    t.field("isKinematic", &Rigidbody::isKinematic);
    t.field("freezeRotation", &Rigidbody::freezeRotation);
    t.field("collisionDetectionMode", &Rigidbody::collisionDetectionMode);
}

}  // namespace hs
