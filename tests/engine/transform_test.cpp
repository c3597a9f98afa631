/*
 * Pins down the conventions of the math and transform code with values that can be worked out by
 * hand: axes, rotation order, angle ranges, rounding, clamping and parent-to-world conversion.
 * Rotations are mostly judged by where they send a vector, with a small tolerance. The transform
 * cases build a world first, since transforms belong to its objects.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;

TEST(Math, EulerConventions) {
    ExpectNear(Quat::Euler(0, 90, 0) * vec3::forward, {1, 0, 0});
    // A positive pitch tips forward downwards: y is -sin 30 = -0.5 and z is cos 30 = 0.866.
    ExpectNear(Quat::Euler(30, 0, 0) * vec3::forward, {0, -0.5f, 0.8660254f});
    // roll first, then pitch, then yaw
    Quaternion q = Quat::Euler(20, 30, 40);
    // The rightmost factor acts first on a vector, so the product is written in the reverse of the
    // order in which the turns happen.
    Quaternion manual = Quat::AngleAxis(30, vec3::up) * Quat::AngleAxis(20, vec3::right) *
                        Quat::AngleAxis(40, vec3::forward);
    ExpectNear(q * Vector3(1, 2, 3), manual * Vector3(1, 2, 3));
}

TEST(Math, EulerReadsBackIn0To360) {
    struct Case {
        Vector3 in, out;
    } cases[] = {{{0, -90, 0}, {0, 270, 0}},
                 {{10, 20, 30}, {10, 20, 30}},
                 {{-30, 0, 0}, {330, 0, 0}},
                 {{0, 0, -45}, {0, 0, 315}},
                 {{0, 360, 0}, {0, 0, 0}}};
    for (const Case& c : cases) {
        Vector3 e = Quat::ToEuler(Quat::Euler(c.in));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
        }
        Vector3 a = e, b = c.out;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(a[i] - b[i]) > 359.0f) a[i] = b[i];  // 0 and 359.99.. are the same angle
        ExpectNear(a, b, 1e-2f);
    }
}

TEST(Math, LookRotationPointsForwardAtTheTarget) {
    World w;
    GameObject* cam = w.CreateGameObject("cam");
    cam->transform().SetPosition({0, 1, -10});
    cam->transform().LookAt(Vector3(0, 1, 0));
    ExpectNear(cam->transform().forward(), {0, 0, 1});
    cam->transform().LookAt(Vector3(10, 1, -10));
    ExpectNear(cam->transform().forward(), {1, 0, 0});
    // Looking straight down is parallel to the up axis, so no sideways direction can be derived
    // from the two. This case must still give a usable rotation.
    ExpectNear(Quat::LookRotation({0, -1, 0}) * vec3::forward, {0, -1, 0});  // straight down
}

TEST(Math, RoundHalvesToEvenLerpClampsMoveTowardsNeverOvershoots) {
    EXPECT_EQ(Mathf::Round(2.5f), 2.0f);
    EXPECT_EQ(Mathf::Round(3.5f), 4.0f);
    EXPECT_EQ(Mathf::Round(-2.5f), -2.0f);
    EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.0f);
    EXPECT_EQ(Mathf::LerpUnclamped(0, 10, 1.5f), 15.0f);
    EXPECT_EQ(Mathf::MoveTowards(0, 1, 5), 1.0f);
    ExpectNear(Vec::MoveTowards({0, 0, 0}, {3, 4, 0}, 10), {3, 4, 0});
    // The target is 5 away, so a step of 1 covers a fifth of the way: 3 / 5 = 0.6 and 4 / 5 = 0.8.
    ExpectNear(Vec::MoveTowards({0, 0, 0}, {3, 4, 0}, 1), {0.6f, 0.8f, 0});
    EXPECT_TRUE(Mathf::Approximately(0.1f + 0.2f, 0.3f));
    EXPECT_FLOAT_EQ(Mathf::Clamp01(-3), 0);
}

TEST(Transform, HierarchyConversionsAndRotateAround) {
    World w;
    GameObject* parent = w.CreateGameObject("parent");
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetRotation(Quat::Euler(0, 90, 0));
    parent->transform().SetLocalScale({2, 2, 2});
    GameObject* child = w.CreateGameObject("child", &parent->transform());
    child->transform().SetLocalPosition({0, 0, 1});
    // Scale comes first, then rotation, then position: (0, 0, 1) becomes (0, 0, 2), yaw 90 turns
    // that to (2, 0, 0), and adding (10, 0, 0) gives (12, 0, 0).
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(parent->transform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    ExpectNear(parent->transform().TransformDirection(vec3::forward), {1, 0, 0});
    ExpectNear(child->transform().lossyScale(), {2, 2, 2});

    child->transform().SetParent(nullptr);  // keeps its world pose
    ExpectNear(child->transform().position(), {12, 0, 0});
    ExpectNear(child->transform().forward(), {1, 0, 0});

    child->transform().RotateAround({10, 0, 0}, vec3::up, 90);
    // The offset from the pivot is (2, 0, 0). A yaw of 90 takes +x to -z, so it becomes (0, 0,
    // -2).
    ExpectNear(child->transform().position(), {10, 0, -2});
}

TEST(Curve, LinearKeysAndClampedEnds) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(c.Evaluate(2), 1);
}
