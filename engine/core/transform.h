#pragma once
// Position, rotation and scale of a game object, relative to its parent. The world pose is
// composed down the hierarchy on first use and kept until this transform or one above it
// changes (physics reads every collider's pose each step; most of a level never moves).
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace hs {

class GameObject;

enum class Space { World, Self };

class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    // Other transforms hold this one's address in their links, so a copy would claim a parent and
    // children that know only the original.
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    // Local space
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vector3& p) {
        localPosition_ = p;
        Invalidate();
    }
    void SetLocalRotation(const Quaternion& q) {
        localRotation_ = glm::normalize(q);
        Invalidate();
    }
    void SetLocalScale(const Vector3& s) {
        localScale_ = s;
        Invalidate();
    }
    Vector3 localEulerAngles() const;
    void SetLocalEulerAngles(const Vector3& degrees);

    // World space
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const;
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const;
    Vector3 right() const;
    Vector3 up() const;
    void SetForward(const Vector3& f);

    void LookAt(const Vector3& worldPoint, const Vector3& worldUp = vec3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = vec3::up);
    void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
    void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
    void Translate(const Vector3& delta, Space space = Space::Self);

    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const;
    Vector3 InverseTransformDirection(const Vector3& d) const;
    // The pose as position + rotation * (scale * local) composed from the root down, the way
    // physics shapes and navigation bakes place themselves.
    void WorldPose(Vector3& position, Quaternion& rotation, Vector3& scale) const;
    // Changes whenever the world pose may have changed (this transform, one above it, or its
    // parent changed): equal stamps mean the same world pose, so a reader can skip its work.
    uint64_t poseStamp() const { return Cached().stamp; }

    // Hierarchy
    Transform* parent() const { return parent_; }
    // Keeps the world pose by default, as editors do when re-parenting.
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // This is the live list, so re-parenting, creating or destroying a child inside a loop over it
    // changes it underfoot. Copy it first in such loops.
    const std::vector<Transform*>& children() const { return children_; }
    Transform* Find(std::string_view pathOrName) const;  // "a/b" descends
    Transform& root();
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;

  private:
    friend class World;
    // The cached world pose. A valid cache implies a valid one in the parent, so dropping a
    // transform's cache drops its subtree's.
    struct WorldCache {
        Matrix4 localToWorld{1.0f};
        Quaternion rotation{1, 0, 0, 0};
        Vector3 lossyScale{1, 1, 1};
        Vector3 posePosition{0, 0, 0};  // as WorldPose composes it
        uint64_t stamp = 0;
    };
    const WorldCache& Cached() const;
    void Invalidate();

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable WorldCache cache_;
    mutable bool cacheValid_ = false;
};

}  // namespace hs
