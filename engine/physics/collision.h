#pragma once
// What contacts and queries report. Both are results of one call: read them at once and
// never keep their pointers across frames (hold a Ref<T> to what you want to keep).
#include "engine/core/math.h"

namespace hs {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

// A solid contact as its receiver sees it: every field describes the *other* side.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Rigidbody* rigidbody = nullptr;    // the other side's rigid body, if any
    Vector3 point{0, 0, 0};            // a contact point in world space
    Vector3 normal{0, 0, 0};  // unit normal pointing from the other side towards the receiver
    // The other side's velocity minus the receiver's, taken just before the step that made the
    // contact (a ball landing on the ground sees +y: the ground comes up at it).
    Vector3 relativeVelocity{0, 0, 0};
};

struct RaycastHit {
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 0, 0};
    float distance = 0;
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the hit collider's rigid body, if any
    // The hit collider's object.
    GameObject* gameObject() const;
    // The rigid body's transform when the collider moves with one, else the collider's own.
    Transform* transform() const;
};

}  // namespace hs
