// Long frames and the fixed-step cap: physics keeps pace with game time for every frame time
// the clock lets through, and what happens past the cap.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

int g_fixedUpdates = 0;

struct FixedCounter : Component {
    void FixedUpdate() override { ++g_fixedUpdates; }
};

// A crate dropped from 100 units with nothing below it: where it is tells how much physics
// time has passed.
Rigidbody* FallingCrate(World& w) {
    GameObject* go = w.CreateGameObject("crate");
    go->transform().SetPosition({0, 100, 0});
    go->AddComponent<BoxCollider>();
    go->AddComponent<FixedCounter>();
    return go->AddComponent<Rigidbody>();
}

struct Fall {
    long long fixedSteps;
    double gameTime;
    float height;
};

// Plays frames of `dt` until `seconds` of game time have passed.
Fall PlayFrames(float dt, double seconds, float timeScale = 1) {
    g_fixedUpdates = 0;
    World w;
    w.time.timeScale = timeScale;
    Rigidbody* crate = FallingCrate(w);
    while (w.time.timeD + 1e-6 < seconds) w.Step(dt);
    EXPECT_EQ(g_fixedUpdates, w.time.fixedStepCount);
    return {w.time.fixedStepCount, w.time.timeD, crate->transform().position().y};
}

// The crate's height after `steps` frames of exactly one fixed step each.
float HeightAfterSteps(long long steps) {
    World w;
    Rigidbody* crate = FallingCrate(w);
    while (w.time.fixedStepCount < steps) w.Step(0.02f);
    return crate->transform().position().y;
}

}  // namespace

HS_TEST_COMPONENT_NAMED(FixedCounter, "FrameTimeFixedCounter") {}

TEST(FrameTime, PhysicsKeepsPaceWithGameTimeAtEveryFrameTimeTheClockAccepts) {
    // Two seconds of play or a frame more: a fixed step of 0.02 s for every 0.02 s of game
    // time, from 120 frames a second down to three.
    for (float dt : {1 / 120.f, 1 / 30.f, 1 / 15.f, 0.16f, 0.25f, 0.3f, 1 / 3.f}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        const Fall fall = PlayFrames(dt, 2.0);
        // A frame that ends between two steps leaves the next one for the frame after.
        const double behind = fall.gameTime - 0.02 * static_cast<double>(fall.fixedSteps);
        EXPECT_GE(behind, -1e-4);
        EXPECT_LT(behind, 0.02 + 1e-4);
        // The crate is where as many steps of one frame each put it.
        EXPECT_NEAR(fall.height, HeightAfterSteps(fall.fixedSteps), 1e-3);
    }
}

TEST(FrameTime, AFrameLongerThanTheLimitIsClampedInGameAndPhysicsTimeAlike) {
    // One second of wall-clock time in one frame counts as a third of a second, and physics
    // runs that third in full.
    g_fixedUpdates = 0;
    World w;
    FallingCrate(w);
    w.Step(1.0f);
    EXPECT_NEAR(w.time.deltaTime, 1 / 3.f, 1e-6);
    EXPECT_NEAR(w.time.timeD, 1 / 3.0, 1e-6);
    EXPECT_EQ(w.time.fixedStepCount, 16);  // 0.32 s; the rest waits for the next frame
    w.Step(1.0f);
    EXPECT_EQ(w.time.fixedStepCount, 33);
}

TEST(FrameTime, PastTheCapTheRestOfTheFrameIsDroppedAndNeverCaughtUpInABurst) {
    // Time scale 2 asks for two thirds of a second per long frame, 33 steps: the cap runs 17
    // and drops the rest, so physics falls behind game time for good.
    g_fixedUpdates = 0;
    World w;
    FallingCrate(w);
    w.time.timeScale = 2;
    for (int i = 0; i < 3; ++i) {
        const long long before = w.time.fixedStepCount;
        w.Step(1 / 3.f);
        EXPECT_EQ(w.time.fixedStepCount - before, w.time.maxFixedStepsPerFrame);
    }
    EXPECT_NEAR(w.time.timeD, 2.0, 1e-5);
    EXPECT_NEAR(w.time.fixedTimeD, 3 * 17 * 0.02, 1e-6);
    // Back at normal speed the next frames run their own steps only.
    w.time.timeScale = 1;
    const long long before = w.time.fixedStepCount;
    for (int i = 0; i < 6; ++i) w.Step(1 / 60.f);  // 0.1 s
    EXPECT_LE(w.time.fixedStepCount - before, 5);
    EXPECT_GE(w.time.fixedStepCount - before, 4);
}
