// Ray casts and overlap spheres against colliders placed in a small world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"

using namespace hs;

namespace {

// The box keeps its default size, one unit per side, so its front face lies half a unit before its
// centre. The distances expected in these tests rest on that: a block at z 5 is met at 4.5.
GameObject* Block(World& w, const char* name, Vector3 pos, int layer = 0, bool trigger = false) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(pos);
    go->layer = layer;
    go->AddComponent<BoxCollider>()->isTrigger = trigger;
    return go;
}

GameObject* Orb(World& w, const char* name, Vector3 pos, float radius, int layer = 0) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(pos);
    go->layer = layer;
    go->AddComponent<SphereCollider>()->radius = radius;
    return go;
}

// Reduces a cast to one comparable string. "none" stands for a miss, so no object in these tests
// may carry that name.
std::string HitName(World& w, Vector3 origin, Vector3 dir, float maxDistance = INFINITY,
                    int mask = Physics::DefaultRaycastLayers) {
    RaycastHit hit;
    if (!Physics::Raycast(w, origin, dir, &hit, maxDistance, mask)) return "none";
    return hit.gameObject()->name;
}

}  // namespace

TEST(PhysicsQueries, RayHitExactlyAtMaxDistanceCountsJustBeyondDoesNot) {
    struct Case {
        const char* name;
        bool sphere;
        Vector3 at;
        float surface;  // distance from the origin to the first surface along +z
    };
    // Each surface is the centre's distance less half a unit, as with 7 - 0.5 = 6.5. The last case
    // repeats the check at 299.5, where floats are coarser.
    const Case cases[] = {
        {"box face", false, {0, 0, 5}, 4.5f},
        {"sphere", true, {0, 0, 7}, 6.5f},
        {"far box face", false, {0, 0, 300}, 299.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        if (c.sphere)
            Orb(w, "target", c.at, 0.5f);
        else
            Block(w, "target", c.at);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, &hit));
        EXPECT_NEAR(hit.distance, c.surface, 2e-3f);
        EXPECT_NEAR(hit.point.z, c.surface, 2e-3f);
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
        EXPECT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, nullptr, c.surface));
        // The 0.01 shortfall is five times the tolerance allowed on the distance above, so
        // rounding in the hit distance can't blur the two outcomes.
        EXPECT_FALSE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, nullptr, c.surface - 0.01f));
        // Direction need not be unit length.
        EXPECT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 40}, &hit, c.surface));
        // The distance stays in world units whatever the direction's length: 4.5 for the first
        // case, not 4.5 / 40.
        EXPECT_NEAR(hit.distance, c.surface, 2e-3f);
    }
}

TEST(PhysicsQueries, RaysHitTriggersSkipIgnoreRaycastByDefaultAndFollowMasks) {
    World w;
    // Three blocks in a row with front faces at 1.5, 3.5 and 5.5, each on its own layer, so the
    // mask alone decides which one a ray meets first.
    Block(w, "shield", {0, 0, 2}, kIgnoreRaycastLayer);
    Block(w, "detection", {0, 0, 4}, 5, /*trigger=*/true);
    Block(w, "wall", {0, 0, 6}, 0);
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}), "detection");
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}, INFINITY, Physics::AllLayers), "shield");
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}, INFINITY, 1 << 0), "wall");
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}, INFINITY, 1 << 7), "none");
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 0}), "none");  // no direction
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, -1}), "none");

    std::vector<RaycastHit> all;
    Physics::RaycastAll(w, {0, 0, 0}, {0, 0, 1}, all, INFINITY, Physics::AllLayers);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].gameObject()->name, "shield");
    EXPECT_EQ(all[1].gameObject()->name, "detection");
    EXPECT_EQ(all[2].gameObject()->name, "wall");
    // The vector is refilled, not appended to. A reach of 4 takes in the trigger's face at 3.5 but
    // not the wall's at 5.5, and the default mask drops the shield.
    Physics::RaycastAll(w, {0, 0, 0}, {0, 0, 1}, all, 4.0f);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].gameObject()->name, "detection");
}

TEST(PhysicsQueries, RayStartingInsideAColliderDoesNotHitIt) {
    World w;
    // The ray starts within both of its own shapes and leaves them at z 5 and z 0.5. Neither exit
    // counts as a hit, which leaves the enemy's face at 7.5.
    Orb(w, "own sensing range", {0, 0, 0}, 5)->GetComponent<Collider>()->isTrigger = true;
    Block(w, "own body", {0, 0, 0});
    Block(w, "enemy", {0, 0, 8});
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}), "enemy");
}

TEST(PhysicsQueries, HitsOnABodysChildColliderNameTheChildAndTheBody) {
    World w;
    GameObject* soldier = w.CreateGameObject("soldier");
    soldier->transform().SetPosition({0, 0, 10});
    auto* rb = soldier->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    GameObject* head = w.CreateGameObject("head", &soldier->transform());
    head->transform().SetLocalPosition({0, 1.5f, 0});
    head->AddComponent<SphereCollider>()->radius = 0.25f;
    GameObject* torso = w.CreateGameObject("torso", &soldier->transform());
    torso->AddComponent<BoxCollider>();
    RaycastHit hit;
    // At height 1.5 the ray passes over the torso, whose top is at 0.5, and meets the head at 10 -
    // 0.25 = 9.75.
    ASSERT_TRUE(Physics::Raycast(w, {0, 1.5f, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.gameObject(), head);
    EXPECT_EQ(hit.rigidbody, rb);
    // The hit's transform is that of the rigid body's object, while gameObject() above names the
    // child that owns the collider.
    EXPECT_EQ(hit.transform(), &soldier->transform());
    EXPECT_NEAR(hit.distance, 9.75f, 2e-3f);
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_EQ(hit.gameObject(), torso);
    // Masks apply collider by collider, also inside one body.
    head->layer = 4;
    w.Step(0.02f);
    EXPECT_EQ(HitName(w, {0, 1.5f, 0}, {0, 0, 1}, INFINITY, 1 << 4), "head");
    // The torso stands in this ray's path but is still on layer 0, so the head's layer doesn't
    // open the whole body to the mask.
    EXPECT_EQ(HitName(w, {0, 0, 0}, {0, 0, 1}, INFINITY, 1 << 4), "none");
}

TEST(PhysicsQueries, QueriesFollowMovedCollidersAndScale) {
    World w;
    GameObject* wall = Block(w, "wall", {0, 0, 5});
    // Stepping once at the old place makes the later move and scaling act on a collider the
    // physics has already simulated.
    w.Step(0.02f);
    wall->transform().SetPosition({0, 0, 9});
    wall->transform().SetLocalScale({1, 1, 4});
    w.Step(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}, &hit));
    // Scaled by 4 along z, the wall reaches 2 units either side of its centre: 9 - 2 = 7.
    EXPECT_NEAR(hit.distance, 7.0f, 2e-3f);
    wall->SetActive(false);
    // No step runs in between: deactivating the object hides it from the very next query.
    EXPECT_FALSE(Physics::Raycast(w, {0, 0, 0}, {0, 0, 1}));
}

TEST(PhysicsQueries, OverlapSphereFindsTouchingCollidersOnMaskedLayers) {
    World w;
    GameObject* near = Orb(w, "near", {1.5f, 0, 0}, 0.6f, 3);  // reaches into the sphere
    GameObject* inside = Block(w, "inside", {0, 0, 0}, 4, /*trigger=*/true);
    Orb(w, "far", {3, 0, 0}, 0.5f, 3);
    Block(w, "hidden", {0, 1, 0}, kIgnoreRaycastLayer);
    std::vector<Collider*> found;
    // Unlike a ray cast, the overlap's default mask includes the ignore-raycast layer, so "hidden"
    // is found. "near" reaches in to x 0.9, while "far" stops at 2.5.
    Physics::OverlapSphere(w, {0, 0, 0}, 1.0f, found);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(&found[0]->gameObject(), near);  // instance-id order
    EXPECT_EQ(&found[1]->gameObject(), inside);
    EXPECT_EQ(found[2]->gameObject().name, "hidden");
    Physics::OverlapSphere(w, {0, 0, 0}, 1.0f, found, 1 << 3);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(&found[0]->gameObject(), near);
    Physics::OverlapSphere(w, {0, 0, 0}, 1.0f, found, ~((1 << 3) | (1 << 4)));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->gameObject().name, "hidden");
}

// A fan of rays answered from the colliders a bounds query gathered around its origin hits
// what the same rays through the whole scene hit: the nearest of several, a body's child, a
// collider on another layer ignored, and nothing beyond the ray's end.
TEST(PhysicsQueries, RaysAmongGatheredCollidersAnswerAsRaysThroughTheScene) {
    World w;
    // The two walls share a line from the origin, so a ray that could hit both must report the
    // nearer one.
    Block(w, "near wall", {0, 0, 4}, 9);
    Block(w, "far wall", {0, 0, 7}, 9);
    Orb(w, "pillar", {4, 0, 0}, 0.5f, 9);
    Orb(w, "soldier", {-3, 0, 3}, 0.5f, 10);
    // Its closest face is at 8.5, past both the rays' end and the gathering radius of 8.
    Block(w, "beyond", {-9, 0, 0}, 9);
    GameObject* crate = w.CreateGameObject("crate");
    crate->transform().SetPosition({-3, 0, -3});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    // The two boxes overlap by 0.2 along x, so the collider comparison below also checks which
    // part of one body is named.
    for (Vector3 at : {Vector3{0, 0, 0}, Vector3{0.8f, 0, 0}}) {
        GameObject* part = w.CreateGameObject("crate part", &crate->transform());
        part->layer = 9;
        part->AddComponent<BoxCollider>()->center = at;
    }
    w.Step(0.02f);
    const int mask = 1 << 9;
    std::vector<Collider*> near;
    // The radius equals the rays' length. With a smaller one, a ray could reach a collider that
    // was never gathered, and the two answers would differ.
    Physics::OverlapSphereBounds(w, {0, 0, 0}, 8, near, mask);
    int hits = 0;
    for (int degrees = 0; degrees < 360; degrees += 5) {
        const float a = static_cast<float>(degrees) * Mathf::Deg2Rad;
        const Vector3 dir{std::sin(a), 0, std::cos(a)};
        RaycastHit scene, among;
        const bool inScene = Physics::Raycast(w, {0, 0, 0}, dir, &scene, 8, mask);
        // Stops the test on a disagreement, because the fields compared below mean something only
        // when both casts hit.
        ASSERT_EQ(Physics::RaycastAmong(w, near, {0, 0, 0}, dir, &among, 8, mask), inScene)
            << degrees;
        if (!inScene) continue;
        ++hits;
        EXPECT_EQ(among.collider, scene.collider) << degrees;
        // Compared exactly, without a tolerance: both ways of casting must arrive at the same
        // floats.
        EXPECT_EQ(among.distance, scene.distance) << degrees;
        EXPECT_EQ(among.point, scene.point) << degrees;
        EXPECT_EQ(among.rigidbody, scene.rigidbody) << degrees;
    }
    // Guards against a loop in which nearly every ray misses and the field comparisons hardly run.
    EXPECT_GT(hits, 10);
    // With no candidates the answer is a miss, although the near wall stands straight ahead in the
    // scene.
    EXPECT_FALSE(Physics::RaycastAmong(w, {}, {0, 0, 0}, {0, 0, 1}, nullptr, 8, mask));
}
