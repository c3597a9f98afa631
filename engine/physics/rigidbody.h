#pragma once
// A body moved by the physics world. Its colliders are those on its object and on children
// without a rigid body of their own. After each step it writes its pose back to the transform;
// a kinematic body follows its transform instead (and pushes dynamic bodies as it goes).
#include "engine/engine.h"

namespace hs {

namespace physics_detail {
struct SceneImpl;
}

enum class ForceMode {
    Force,           // mass * distance / time^2, over the next step
    Impulse,         // mass * distance / time, at once
    VelocityChange,  // distance / time, at once, whatever the mass
    Acceleration,    // distance / time^2, over the next step, whatever the mass
};

enum class CollisionDetectionMode {
    Discrete,
    // Sweeps fast bodies between steps, so a small fast shot does not pass through thin targets.
    Continuous,
};

class Rigidbody : public Component {
  public:
    float mass = 1;
    float drag = 0;  // linear; v shrinks by 1 / (1 + drag * dt) each step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezeRotation = false;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    Vector3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const Vector3& w);
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    // Kinematic bodies travel to the target during the next step; dynamic ones are placed there.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    Vector3 position() const;
    Quaternion rotation() const;

    void OnEnable() override;
    void OnDisable() override;

    // Internal to the physics system.
    void* physicsHandle = nullptr;

  private:
    friend struct physics_detail::SceneImpl;
    // Kept while the body is not in a physics world (inactive), applied when it enters one.
    Vector3 velocity_{0, 0, 0};
    Vector3 angularVelocity_{0, 0, 0};
};

template <>
struct Codec<CollisionDetectionMode> {
    static std::string Name() { return "\"Discrete\" or \"Continuous\""; }
    static void Load(CollisionDetectionMode& v, const Json& j, LoadContext& ctx);
    static Json Dump(CollisionDetectionMode v);
};

}  // namespace hs
