// The race's small support components through the world loop: the follow camera, the
// straight-line mover, the curved boundary line and the respawner.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/engine.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/asset_library.h"
#include "race/support/bound_limits.h"
#include "race/support/camera_follow.h"
#include "race/support/lerp_smooth.h"
#include "race/support/spawn_comtroller.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;

namespace {

// How squarely `t` looks at `point`: 1 when straight at it.
float Facing(const Transform& t, const Vector3& point) {
    // Both vectors have length 1, so the dot product is the cosine of the angle between them: 0
    // when the point is off to the side, -1 when it is behind.
    return glm::dot(t.forward(), Vec::Normalized(point - t.position()));
}

}  // namespace

TEST(CameraFollow, ClosesAFixedFractionOfTheGapPerFrameAndLooksAtTheTarget) {
    struct Case {
        float smoothSpeed, dt;
    } cases[] = {{1, 0.02f}, {1, 0.2f}, {0.125f, 0.01f}, {0.125f, 0.1f}, {0, 0.05f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "smoothSpeed " << c.smoothSpeed << ", dt " << c.dt);
        World w;
        GameObject* target = w.CreateGameObject("Target");
        target->transform().SetPosition({3, 0, 4});
        GameObject* cam = w.CreateGameObject("Camera");
        cam->transform().SetPosition({-20, 2, 0});
        auto* follow = cam->AddComponent<CameraFollow>();
        follow->target = target;
        follow->offset = {0, 5, -10};
        follow->smoothSpeed = c.smoothSpeed;

        Vector3 was = cam->transform().position();
        w.Step(c.dt);
        // The fraction is per frame: the frame time makes no difference.
        const Vector3 desired(3, 5, -6);
        // The wanted place is target plus offset, (3, 0, 4) + (0, 5, -10), with the offset along
        // the world axes. At 0.125 the camera covers an eighth of the gap from (-20, 2, 0) and
        // stands at (-17.125, 2.375, -0.75); at 1 it jumps all the way, at 0 it stays.
        ExpectNear(cam->transform().position(), was + (desired - was) * c.smoothSpeed);
        // The turn is not smoothed: even a camera that does not move at all faces the target after
        // one frame.
        EXPECT_NEAR(Facing(cam->transform(), target->transform().position()), 1, 1e-5f);

        target->transform().SetPosition({10, 0, 10});
        was = cam->transform().position();
        w.Step(c.dt);
        ExpectNear(cam->transform().position(), was + (Vector3(10, 5, 0) - was) * c.smoothSpeed);
        EXPECT_NEAR(Facing(cam->transform(), target->transform().position()), 1, 1e-5f);
    }
}

struct LerpSmoothMove : ::testing::Test {
    static constexpr float kDt = 0.1f;
    World w;
    GameObject* mover = nullptr;
    LerpSmooth* lerp = nullptr;

    void SetUp() override {
        mover = w.CreateGameObject("Mover");
        lerp = mover->AddComponent<LerpSmooth>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Step(kDt);
    }
    Vector3 At() const { return mover->transform().position(); }
};

TEST_F(LerpSmoothMove, ArrivesAtConstantSpeedExactlyOnTimeAndStaysThere) {
    w.Step(kDt);
    lerp->SetDestination({4, 0, 0}, 2);
    // Ten steps of 0.1 s are half of the 2 s, so half of the 4 units. The rounded sum of twenty
    // steps may miss 2 s by a hair, which the tolerance at arrival allows for; ten steps later the
    // mover must stand exactly on the spot.
    Steps(10);
    ExpectNear(At(), {2, 0, 0}, 1e-5f);
    Steps(10);
    ExpectNear(At(), {4, 0, 0}, 1e-5f);
    Steps(10);
    EXPECT_EQ(At(), Vector3(4, 0, 0));
}

TEST_F(LerpSmoothMove, ANewDestinationStartsFromWhereverItIs) {
    w.Step(kDt);
    lerp->SetDestination({4, 0, 0}, 2);
    Steps(10);
    // Given at (2, 0, 0), halfway through the first trip. After half of the new second it is at z
    // = 5 with x still 2, so nothing of the old course is left.
    lerp->SetDestination({2, 0, 10}, 1);
    Steps(5);
    ExpectNear(At(), {2, 0, 5}, 1e-4f);
    Steps(5);
    ExpectNear(At(), {2, 0, 10}, 1e-5f);
}

TEST_F(LerpSmoothMove, ZeroTimeArrivesInTheNextFrameEvenWhileTimeStandsStill) {
    w.Step(kDt);
    lerp->SetDestination({1, 2, 3}, 0);
    w.Step(kDt);
    EXPECT_EQ(At(), Vector3(1, 2, 3));
    // With time stopped a frame adds nothing to the elapsed time, so a zero-time move has to
    // arrive without waiting for that time to grow.
    w.time.timeScale = 0;
    lerp->SetDestination({-1, 0, 0}, 0);
    w.Step(kDt);
    EXPECT_EQ(At(), Vector3(-1, 0, 0));
}

TEST_F(LerpSmoothMove, StaysPutUntilToldAndKeepsADestinationGivenBeforeItStarted) {
    mover->transform().SetPosition({1, 1, 1});
    Steps(5);
    EXPECT_EQ(At(), Vector3(1, 1, 1));

    // Scene logic that starts first may already have told a fresh mover where to go.
    GameObject* early = w.CreateGameObject("Early");
    auto* fresh = early->AddComponent<LerpSmooth>();
    fresh->SetDestination({0, 0, 3}, 0.5f);
    // Five steps of 0.1 s cover the whole 0.5 s, the component's first frame included, so starting
    // must neither drop the destination nor cost a frame.
    Steps(5);
    ExpectNear(early->transform().position(), {0, 0, 3}, 1e-5f);
}

struct BoundCurve : ::testing::Test {
    World w;
    BoundLimits* bound = nullptr;
    LineRenderer* line = nullptr;
    Vector3 p1, p2, p3;

    // Left (0, 0, 0), control (5, 10, 0), right (10, 0, 0): tests/data/race/slide/curve.json.
    void SetUp() override {
        w.SetSceneSource(
            AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/race/slide", "curve.json"));
        w.LoadSceneNow(0);
        bound = w.FindObjectOfType<BoundLimits>();
        line = w.FindObjectOfType<LineRenderer>();
        ASSERT_TRUE(bound && line);
        Refresh();
    }
    // The three points are copies, so a test that moves one must read them again before it relies
    // on them.
    void Refresh() {
        p1 = bound->Point1->transform().position();
        p2 = bound->Point2->transform().position();
        p3 = bound->Point3->transform().position();
    }
    // The quadratic curve: p1 at s = 0, p3 at s = 1, and halfway, with the scene's points, (5, 5,
    // 0): pulled towards p2 without reaching it.
    Vector3 Bezier(float s) const {
        return (1 - s) * (1 - s) * p1 + 2 * (1 - s) * s * p2 + s * s * p3;
    }
};

TEST_F(BoundCurve, TheRunningSumDecidesWhetherTheEndPointIsDrawn) {
    // Twelve steps of 1/12 stay within 1 up to the end point; ten steps of 1/10 overshoot it
    // by a rounding error, so the line stops one step short.
    struct Case {
        float steps;
        int points;
    } cases[] = {{12, 13}, {10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps << " steps");
        bound->vertexCount = c.steps;
        w.Step(1.0f / 60);
        ASSERT_EQ(line->positionCount(), c.points);
        EXPECT_EQ(line->GetPosition(0), p1);
        for (int i = 0; i < c.points; ++i)
            ExpectNear(line->GetPosition(i), Bezier(static_cast<float>(i) / c.steps));
    }
}

TEST_F(BoundCurve, FollowsItsPointsEveryFrameAndIsStraightWhenTheyAreInLine) {
    w.Find("Control")->transform().SetPosition({5, 0, 0});
    w.Step(1.0f / 60);
    Refresh();
    ASSERT_EQ(line->positionCount(), 13);
    // Starts left of the first point at x = 0. With the control point at (5, 0, 0) the curve
    // reduces to x = 10 s, so each point must lie further right than the one before.
    float lastX = -1;
    for (int i = 0; i < 13; ++i) {
        const Vector3 p = line->GetPosition(i);
        EXPECT_NEAR(p.y, 0, 1e-6f);
        EXPECT_NEAR(p.z, 0, 1e-6f);
        EXPECT_GT(p.x, lastX);
        lastX = p.x;
    }
}

TEST_F(BoundCurve, AStepCountThatCannotReachTheEndDrawsOnlyTheStartPoint) {
    // The step 1 / steps becomes infinite, negative and zero in turn. Adding a negative or zero
    // step would never carry the sum past 1, so the line has to end at its start point instead of
    // growing without end.
    for (float steps : {0.0f, -3.0f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(testing::Message() << steps << " steps");
        bound->vertexCount = steps;
        w.Step(1.0f / 60);
        ASSERT_EQ(line->positionCount(), 1);
        EXPECT_EQ(line->GetPosition(0), p1);
    }
}

TEST(Spawn_Comtroller, ReSpawnBringsItsObjectBackAlsoAsADelayedCall) {
    World w;
    GameObject* pickup = w.CreateGameObject("Pickup");
    auto* spawn = pickup->AddComponent<Spawn_Comtroller>();
    w.Step(0.1f);
    pickup->SetActive(false);
    ASSERT_TRUE(w.CallOperation(*spawn, "ReSpawn"));  // as a bound button does
    EXPECT_TRUE(pickup->activeSelf());

    // The call is booked while the object is active and must outlive its switching off.
    spawn->Invoke("ReSpawn", 1);
    pickup->SetActive(false);
    for (int i = 0; i < 9; ++i) w.Step(0.1f);
    EXPECT_FALSE(pickup->activeSelf());
    // Nine steps leave the object off at 0.9 s. Two more are run rather than one, because the sum
    // of ten steps may round to just under 1.
    w.Step(0.1f);
    w.Step(0.1f);
    EXPECT_TRUE(pickup->activeSelf());
}
