/*
 * Turns local poses into world poses and back for a tree of transforms. Setters write the local
 * position, rotation or scale and then call Invalidate; getters that need the composed pose go
 * through Cached, which rebuilds whatever is missing from the root down. World-space setters first
 * convert their argument into the parent's space, so the local values remain the one source
 * everything else is derived from. Re-parenting also reports to the world, because an object's
 * active state depends on its parent.
 */
#include "engine/core/transform.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/world_internal.h"

namespace hs {

// Asking the parent first makes its cache valid before this one, which is the invariant Invalidate
// relies on. Scale is multiplied per axis and carries no shear, so posePosition can differ from
// the matrix's translation below a rotated transform whose own parent is scaled unevenly.
const Transform::WorldCache& Transform::Cached() const {
    if (cacheValid_) return cache_;
    const Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) *
                          glm::mat4_cast(localRotation_) * glm::scale(Matrix4(1.0f), localScale_);
    if (parent_) {
        const WorldCache& up = parent_->Cached();
        cache_.localToWorld = up.localToWorld * local;
        cache_.rotation = up.rotation * localRotation_;
        cache_.lossyScale = up.lossyScale * localScale_;
        cache_.posePosition = up.posePosition + up.rotation * (up.lossyScale * localPosition_);
    } else {
        cache_.localToWorld = local;
        cache_.rotation = localRotation_;
        cache_.lossyScale = localScale_;
        cache_.posePosition = localPosition_;
    }
    // One counter serves all transforms and its first stamp is 1, so two rebuilds do not share a
    // stamp and a reader can start from 0 as "nothing seen yet".
    static uint64_t stamps = 0;
    cache_.stamp = ++stamps;
    cacheValid_ = true;
    return cache_;
}

void Transform::Invalidate() {
    // If a root moves twice with no read in between, the second call ends here instead of walking
    // the subtree again.
    if (!cacheValid_) return;  // nothing below holds a valid cache either
    cacheValid_ = false;
    for (Transform* c : children_) c->Invalidate();
}

Vector3 Transform::localEulerAngles() const {
    return Quat::ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vector3& d) {
    localRotation_ = Quat::Euler(d);
    Invalidate();
}

Matrix4 Transform::localToWorldMatrix() const {
    return Cached().localToWorld;
}
Matrix4 Transform::worldToLocalMatrix() const {
    return glm::inverse(localToWorldMatrix());
}

// Needs the parent's matrix but not this transform's own cache, so reading the position after a
// move rebuilds nothing here.
Vector3 Transform::position() const {
    return parent_ ? Vector3(parent_->Cached().localToWorld * glm::vec4(localPosition_, 1.0f))
                   : localPosition_;
}
Quaternion Transform::rotation() const {
    return parent_ ? Cached().rotation : localRotation_;
}
void Transform::WorldPose(Vector3& position, Quaternion& rotation, Vector3& scale) const {
    const WorldCache& c = Cached();
    position = c.posePosition;
    rotation = c.rotation;
    scale = c.lossyScale;
}
Vector3 Transform::eulerAngles() const {
    return Quat::ToEuler(rotation());
}
Vector3 Transform::lossyScale() const {
    return parent_ ? Cached().lossyScale : localScale_;
}
void Transform::SetPosition(const Vector3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Invalidate();
}
void Transform::SetRotation(const Quaternion& q) {
    // World rotation is parent * local, hence local = inverse(parent) * q. Normalizing keeps
    // rounding errors from building up over repeated turns.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    Invalidate();
}
void Transform::SetEulerAngles(const Vector3& d) {
    SetRotation(Quat::Euler(d));
}
void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::forward() const {
    return rotation() * vec3::forward;
}
Vector3 Transform::right() const {
    return rotation() * vec3::right;
}
Vector3 Transform::up() const {
    return rotation() * vec3::up;
}
void Transform::SetForward(const Vector3& f) {
    SetRotation(Quat::LookRotation(f, vec3::up));
}

void Transform::LookAt(const Vector3& p, const Vector3& worldUp) {
    Vector3 d = p - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it was.
    if (glm::dot(d, d) < 1e-12f) return;
    SetRotation(Quat::LookRotation(d, worldUp));
}
void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}
void Transform::Rotate(const Vector3& euler, Space space) {
    Quaternion q = Quat::Euler(euler);
    if (space == Space::Self) {
        // Multiplying on the right turns about the object's own axes; the world branch multiplies
        // on the left, which turns about the world's.
        localRotation_ = glm::normalize(localRotation_ * q);
        Invalidate();
    } else {
        SetRotation(q * rotation());
    }
}
void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    if (space == Space::Self) {
        localRotation_ = glm::normalize(localRotation_ * q);
        Invalidate();
    } else {
        SetRotation(q * rotation());
    }
}
void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
    Quaternion q = Quat::AngleAxis(degrees, axis);
    // The offset from the point is swung first, then the rotation gets the same turn, so the
    // object keeps the same side towards the point. Half a turn about the y axis through the
    // origin takes (1, 0, 0) to (-1, 0, 0).
    SetPosition(point + q * (position() - point));
    SetRotation(q * rotation());
}
void Transform::Translate(const Vector3& delta, Space space) {
    // Self applies the rotation but not the scale, so a delta of length 1 moves the object one
    // world unit however it is scaled.
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
    return Vector3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
    return Vector3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
Vector3 Transform::TransformDirection(const Vector3& d) const {
    return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (Transform* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose has to be read before the links change; afterwards the same getters would
    // answer for the new parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);
    Invalidate();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vector3 ps = parent_ ? parent_->lossyScale() : vec3::one;
        // Local scale is world scale over the parent's: 6 under a parent of 2 becomes 3. An axis
        // where the parent's scale is 0 takes the world value instead of dividing.
        localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                              ps.z != 0 ? ws.z / ps.z : ws.z);
        Invalidate();
    }
    // The new parent may be active where the old one was not, or the reverse, so OnEnable or
    // OnDisable hooks can run before SetParent returns.
    WorldAccess::OnActiveChanged(owner_.world(), owner_);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index];
}

// Each part is matched against direct children and the first match is final: with two children
// named "a", "a/b" looks for "b" under the first alone. An empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_.name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}
// A transform counts as a child of itself, since the walk starts at this one.
bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}
int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace hs
