/*
 * Helpers that work on a leader's ally list passed in by the caller and keep no state between
 * calls. Entries are matched by object identity, the list's length picks the next formation slot,
 * and two lists are paired by index to give attack orders.
 */
#include "shooter/squad.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics.h"
#include "shooter/allie_soldier.h"

namespace hs::squad {

namespace {
constexpr float kSlotStep = 0.62831855f;  // a tenth of a turn, in radians
}

bool IsListed(const std::vector<AllieSoldierInfo>& allies, const GameObject* g) {
    if (!g) return false;
    return std::any_of(allies.begin(), allies.end(),
                       [g](const AllieSoldierInfo& a) { return a.AllieObject == g; });
}

void Remove(std::vector<AllieSoldierInfo>& allies, const GameObject* g) {
    // A null `g` would otherwise match entries whose AllieObject reads as none, and drop them.
    if (!g) return;
    std::erase_if(allies, [g](const AllieSoldierInfo& a) { return a.AllieObject == g; });
}

Vector3 NextSlot(const Transform& leader, const std::vector<AllieSoldierInfo>& allies,
                 const Vector3& point, float radius) {
    // With three allies listed, a is about 1.885 (108 degrees), an offset of roughly (-0.31, 0,
    // 0.95) * radius.
    const float a = static_cast<float>(allies.size()) * kSlotStep;
    return leader.InverseTransformPoint(point) + Vector3{std::cos(a), 0, std::sin(a)} * radius;
}

void ShareOut(std::vector<AllieSoldierInfo>& own, const std::vector<AllieSoldierInfo>& theirs,
              Transform* t, IBlastTarget* c) {
    if (theirs.empty()) {
        for (AllieSoldierInfo& a : own)
            if (a.SoldierInfo) a.SoldierInfo->Attack(nullptr, t, c);
        return;
    }
    // Orders can kill nobody, but index through the list as it stands at each step.
    for (size_t i = 0; i < theirs.size() && !own.empty(); ++i) {
        // Two own against three targets: own 0 gets target 0, then 2; own 1 gets target 1. With
        // three against two, own 2 gets no order. The loop's check for an empty `own` also
        // prevents a modulo by zero.
        AllieSoldierInfo& mine = own[i % own.size()];
        const AllieSoldierInfo& target = theirs[i];
        if (!mine.SoldierInfo) continue;
        Transform* tt = target.AllieObject ? &target.AllieObject->transform() : nullptr;
        mine.SoldierInfo->Attack(nullptr, tt, target.SoldierInfo.get());
    }
}

void FaceYawOnly(Transform& model, const Transform& target) {
    model.LookAt(target);
    // The yaw is read after LookAt has set it; zeroing pitch and roll keeps the model upright when
    // the target stands higher or lower.
    model.SetEulerAngles({0, model.eulerAngles().y, 0});
}

bool FirstOnLine(World& world, const Vector3& origin, const Vector3& direction, RaycastHit& hit) {
    return Physics::Raycast(world, origin, direction, &hit);
}

}  // namespace hs::squad
