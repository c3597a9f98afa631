// NavMeshAgent through the world loop: walking a path at its speed, the surface
// height and base offset, handing the object to code while disabled, stopping,
// frozen time and following moves made by other code.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "tests/support/navigation_level.h"

using namespace hs;
using test_support::StaticBox;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Ground 20 x 20 with its top at y = 0, and a wall across the middle
// (x -0.5..0.5, z -6..6, 2 high) that the path from x = -5 to x = 5 must go around.
struct NavMeshAgentLevel : ::testing::Test {
    World w;
    void SetUp() override {
        StaticBox(w, "Ground", {0, -0.5f, 0}, {20, 1, 20});
        StaticBox(w, "Wall", {0, 1, 0}, {1, 2, 12});
        w.system<NavigationSystem>()->Rebake();
        ASSERT_TRUE(w.system<NavigationSystem>()->hasMesh());
    }
    NavMeshAgent* Spawn(Vector3 at, const char* name = "Walker") {
        GameObject* go = w.CreateGameObject(name);
        go->transform().SetPosition(at);
        return go->AddComponent<NavMeshAgent>();
    }
    // Steps until the agent has arrived (no path left) or `limit` seconds passed; the seconds.
    float WalkUntilArrived(NavMeshAgent* a, float limit = 30) {
        float t = 0;
        while (a->hasPath() && t < limit) {
            w.Step(kDt);
            t += kDt;
            ExpectClearOfTheWall(a->transform().position());
        }
        return t;
    }
    static Vector3 Flat(Vector3 v) { return {v.x, 0, v.z}; }
    // The agent's centre keeps its radius (0.5) off the wall, less the outline's
    // simplification (0.2).
    static void ExpectClearOfTheWall(Vector3 p) {
        float gap =
            glm::length(glm::max(Vector2(std::abs(p.x) - 0.5f, std::abs(p.z) - 6.0f), Vector2(0)));
        EXPECT_GT(gap, 0.3f) << "at " << p.x << "," << p.z;
    }
};

}  // namespace

TEST_F(NavMeshAgentLevel, WalksAroundTheWallAtItsSpeed) {
    struct Case {
        float stoppingDistance;
        bool autoBraking;
    } cases[] = {{0, true}, {2, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "stop " << c.stoppingDistance << " braking " << c.autoBraking);
        NavMeshAgent* a = Spawn({-5, 0, 0});
        a->stoppingDistance = c.stoppingDistance;
        a->autoBraking = c.autoBraking;
        const Vector3 goal{5, 0, 0};
        ASSERT_TRUE(a->SetDestination(goal));
        EXPECT_TRUE(a->hasPath());
        EXPECT_FALSE(a->pathPending());
        std::vector<Vector3> corners;
        ASSERT_TRUE(NavMesh::CalculatePath(w, {-5, 0, 0}, goal, NavMesh::AllAreas, corners));
        float length = 0;
        for (size_t i = 1; i < corners.size(); ++i)
            length += Vec::Distance(corners[i - 1], corners[i]);
        EXPECT_NEAR(a->remainingDistance(), length, 0.01f);
        EXPECT_GT(length, 17.0f);  // around the wall, not through it

        float t = 0;
        const float travel = length - c.stoppingDistance;
        while (a->remainingDistance() > c.stoppingDistance + 1e-3f && t < 30) {
            w.Step(kDt);
            t += kDt;
            Vector3 p = a->transform().position();
            ExpectClearOfTheWall(p);
            EXPECT_NEAR(p.y, 0, 1e-4f);
            EXPECT_LE(glm::length(a->velocity()), a->speed + 1e-3f);
        }
        // Speeding up costs speed / (2 acceleration) over the ideal time, and so does braking.
        const float ideal = travel / a->speed;
        const float ramps = (c.autoBraking ? 2 : 1) * a->speed / (2 * a->acceleration);
        EXPECT_NEAR(t, ideal + ramps, 0.05f);
        w.Step(kDt);
        Vector3 end = a->transform().position();
        EXPECT_NEAR(Vec::Distance(Flat(end), goal), c.stoppingDistance, 0.05f);
        EXPECT_EQ(a->velocity(), vec3::zero);
        // Arrival clears the path; waiting within the stopping distance keeps it.
        EXPECT_EQ(a->hasPath(), c.stoppingDistance > 0);
        w.Step(kDt);
        EXPECT_EQ(a->transform().position(), end);
        a->gameObject().SetActive(false);
    }
}

TEST_F(NavMeshAgentLevel, TurnsTowardsItsMotionAtItsAngularSpeed) {
    NavMeshAgent* a = Spawn({-8, 0, -8});
    a->transform().SetRotation(Quat::Euler(0, 240, 0));  // 120 degrees off +z
    a->acceleration = 1000;
    ASSERT_TRUE(a->SetDestination({-8, 0, 8}));  // walks +z
    for (int i = 0; i < 30; ++i) w.Step(kDt);    // 0.5 s at 120 degrees a second
    EXPECT_NEAR(Vec::Angle(a->transform().forward(), vec3::forward), 60, 2.5f);
    for (int i = 0; i < 36; ++i) w.Step(kDt);
    EXPECT_NEAR(Vec::Angle(a->transform().forward(), vec3::forward), 0, 0.1f);
    a->updateRotation = false;
    a->SetDestination({-8, 0, -8});
    for (int i = 0; i < 30; ++i) w.Step(kDt);
    EXPECT_NEAR(Vec::Angle(a->transform().forward(), vec3::forward), 0, 1e-3f);
}

TEST_F(NavMeshAgentLevel, BaseOffsetHoldsTheObjectAboveTheSurfaceMovingOrNot) {
    // A step 0.3 high (within the climb of 0.4) on the way.
    StaticBox(w, "Step", {-7, 0.15f, 5}, {4, 0.3f, 4});
    w.system<NavigationSystem>()->Rebake();
    NavMeshAgent* a = Spawn({-7, 3, 0});  // dropped in from above: enabling snaps it
    a->baseOffset = 0.6f;
    EXPECT_NEAR(a->transform().position().y, 0, 1e-4f);  // placed before the offset was set
    ASSERT_TRUE(a->SetDestination({-7, 0, 9}));
    bool climbed = false;
    for (int i = 0; i < 300 && a->hasPath(); ++i) {
        w.Step(kDt);
        Vector3 p = a->transform().position();
        NavMeshHit ground;
        ASSERT_TRUE(NavMesh::SamplePosition(w, {p.x, p.y - 0.6f, p.z}, ground, 0.5f, -1));
        EXPECT_NEAR(p.y, ground.position.y + 0.6f, 1e-4f);
        // Recast ramps over the step's edge; elsewhere the agent stands on the floors.
        if (std::abs(p.z - 3) > 0.5f && std::abs(p.z - 7) > 0.5f) {
            const float floor = p.z > 3 && p.z < 7 ? 0.3f : 0.0f;
            EXPECT_NEAR(ground.position.y, floor, 1e-4f) << "at z " << p.z;
        }
        climbed |= p.y > 0.85f;
    }
    EXPECT_TRUE(climbed);
    EXPECT_FALSE(a->hasPath());
    // Standing still, a raised offset lifts the object in the next frame.
    const Vector3 before = a->transform().position();
    a->baseOffset = 1.5f;
    w.Step(kDt);
    EXPECT_NEAR(a->transform().position().y, before.y + 0.9f, 1e-4f);
    EXPECT_NEAR(a->nextPosition().y, before.y + 0.9f, 1e-4f);
    EXPECT_EQ(Flat(a->transform().position()), Flat(before));
}

TEST_F(NavMeshAgentLevel, DisabledAgentLeavesTheObjectToCodeAndEnablingSnapsItBack) {
    NavMeshAgent* a = Spawn({-5, 0, 0});
    a->baseOffset = 0.25f;
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    w.Step(kDt);
    a->SetEnabled(false);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    EXPECT_FALSE(a->SetDestination({5, 0, 0}));
    // A slide carries the object through the air, off the mesh.
    for (int i = 0; i < 60; ++i) {
        const Vector3 p{-5 + i * 0.1f, 3 - i * 0.02f, 12 - i * 0.05f};
        a->transform().SetPosition(p);
        w.Step(kDt);
        ASSERT_EQ(a->transform().position(), p);
    }
    struct Case {
        Vector3 at, expect;
    } cases[] = {
        {{3, 2, 2}, {3, 0.25f, 2}},          // above the ground: straight down
        {{11, 1, 0}, {9.3f, 0.25f, 0}},      // beside it: onto the eroded edge
        {{-6, -1.5f, -9}, {-6, 0.25f, -9}},  // below it, within reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.at.x << "," << c.at.y << "," << c.at.z);
        a->SetEnabled(false);
        a->transform().SetPosition(c.at);
        a->SetEnabled(true);
        EXPECT_TRUE(a->isOnNavMesh());
        Vector3 p = a->transform().position();
        EXPECT_NEAR(p.x, c.expect.x, 0.2f);
        EXPECT_NEAR(p.y, c.expect.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expect.z, 0.2f);
    }
    // Too far from any mesh: enabled but not on it, the object stays where it is.
    a->SetEnabled(false);
    a->transform().SetPosition({40, 0, 0});
    a->SetEnabled(true);
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_FALSE(a->SetDestination({0, 0, 0}));
    w.Step(kDt);
    EXPECT_EQ(a->transform().position(), Vector3(40, 0, 0));
}

TEST_F(NavMeshAgentLevel, StoppedAgentHoldsItsPlaceAndPathAndFrozenTimeFreezesIt) {
    NavMeshAgent* a = Spawn({-5, 0, -8});
    ASSERT_TRUE(a->SetDestination({5, 0, -8}));
    for (int i = 0; i < 30; ++i) w.Step(kDt);
    const float left = a->remainingDistance();

    a->isStopped = true;
    w.Step(kDt);
    Vector3 held = a->transform().position();
    for (int i = 0; i < 60; ++i) w.Step(kDt);
    EXPECT_EQ(a->transform().position(), held);
    EXPECT_EQ(a->velocity(), vec3::zero);
    EXPECT_TRUE(a->hasPath());
    EXPECT_NEAR(a->remainingDistance(), left, 0.3f);

    a->isStopped = false;
    for (int i = 0; i < 30; ++i) w.Step(kDt);
    EXPECT_GT(a->transform().position().x, held.x + 0.3f);

    w.time.timeScale = 0;
    held = a->transform().position();
    const Vector3 v = a->velocity();
    for (int i = 0; i < 60; ++i) w.Step(kDt);
    EXPECT_EQ(a->transform().position(), held);
    EXPECT_EQ(a->velocity(), v);  // picks up where it was when time runs again
    w.time.timeScale = 1;
    EXPECT_LT(WalkUntilArrived(a), 10);
    EXPECT_NEAR(a->transform().position().x, 5, 0.05f);
}

TEST_F(NavMeshAgentLevel, FollowsMovesMadeByOtherCodeAndKeepsThemOnTheMesh) {
    NavMeshAgent* a = Spawn({-5, 0, -8});
    a->baseOffset = 0.1f;
    w.Step(kDt);
    // A character controller pushes the object (and lets it sink a little).
    a->transform().SetPosition({-4, -0.2f, -8});
    w.Step(kDt);
    EXPECT_NEAR(a->transform().position().x, -4, 1e-3f);
    EXPECT_NEAR(a->transform().position().y, 0.1f, 1e-4f);
    // Pushed over the edge of the ground, it is held at the mesh's edge.
    a->transform().SetPosition({-5, 0.1f, -10.5f});
    w.Step(kDt);
    EXPECT_NEAR(a->transform().position().z, -9.3f, 0.2f);
    // A path set earlier is followed from wherever the object was put.
    ASSERT_TRUE(a->SetDestination({5, 0, -8}));
    for (int i = 0; i < 10; ++i) w.Step(kDt);
    a->transform().SetPosition({3, 0.1f, -8});  // a teleport
    w.Step(kDt);
    EXPECT_NEAR(a->transform().position().x, 3, 0.1f);
    EXPECT_NEAR(a->remainingDistance(), 2, 0.1f);
    EXPECT_LT(WalkUntilArrived(a), 2);
    EXPECT_NEAR(a->transform().position().x, 5, 0.05f);
}

TEST_F(NavMeshAgentLevel, DestinationsThatCannotBePlacedAreRefused) {
    NavMeshAgent* a = Spawn({-5, 0, -8});
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_FALSE(a->SetDestination({40, 0, 0}));       // far from the mesh
    EXPECT_FALSE(a->SetDestination({inf, inf, inf}));  // a failed SamplePosition's point
    EXPECT_FALSE(a->SetDestination({std::nanf(""), 0, 0}));
    EXPECT_FALSE(a->hasPath());
    // A destination just off the mesh goes to the nearest point of it.
    ASSERT_TRUE(a->SetDestination({-5, 0, 11}));
    EXPECT_NEAR(a->destination().z, 9.3f, 0.2f);
    a->ResetPath();
    EXPECT_FALSE(a->hasPath());
    EXPECT_EQ(a->remainingDistance(), 0);
    // Warp moves object and agent at once, to the nearest mesh point.
    ASSERT_TRUE(a->Warp({6, 1, 6}));
    EXPECT_NEAR(a->transform().position().y, 0, 1e-4f);
    EXPECT_NEAR(a->transform().position().x, 6, 1e-3f);
    EXPECT_FALSE(a->Warp({60, 0, 0}));
}
