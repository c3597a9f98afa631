#pragma once
// A walking character's upright capsule. Move() sweeps it through the world and slides it
// along solid colliders (triggers never block; it has no gravity of its own). It climbs steps
// up to `stepOffset` and walkable slopes up to `slopeLimit` degrees; steeper ground stops it
// like a wall. The capsule also stands in the physics world: dynamic bodies bump into it,
// queries hit it, and it sets off triggers at the next fixed step.
#include "engine/physics/collider.h"

namespace hs {

class CharacterController : public Collider {
  public:
    enum CollisionFlags { None = 0, Sides = 1, Above = 2, Below = 4 };

    float radius = 0.5f;
    float height = 2;
    float slopeLimit = 45;  // degrees
    float stepOffset = 0.3f;
    // How far below the capsule ground still counts for isGrounded.
    float skinWidth = 0.08f;
    float minMoveDistance = 0;

    CollisionFlags Move(const Vector3& motion);
    // Touching ground after the last Move (or standing within skinWidth above it).
    bool isGrounded() const { return grounded_; }
    // What the last Move achieved, per second of game time.
    Vector3 velocity() const { return velocity_; }
    CollisionFlags collisionFlags() const { return flags_; }

    bool Describe(ShapeDesc& out) const override;

  private:
    bool grounded_ = false;
    Vector3 velocity_{0, 0, 0};
    CollisionFlags flags_ = None;
};

inline CharacterController::CollisionFlags operator|(CharacterController::CollisionFlags a,
                                                     CharacterController::CollisionFlags b) {
    return CharacterController::CollisionFlags(int(a) | int(b));
}

}  // namespace hs
