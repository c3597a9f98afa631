/*
 * Checks when routines and delayed calls run, wait and end. Runner's routines append a line to its
 * log at each stage, often with the frame number, and the tests step the world at 1/60 s and read
 * the log's order and contents. The RoutineTest fixture runs one frame first, so its tests start
 * at frame 1 with an empty log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {
struct Runner : Component {
    std::vector<std::string> log;
    RoutineHandle LoopEngine;

    // "begin" is logged before the first wait, which lets a test see whether the routine started
    // at once.
    Routine GameWait(float s) {
        log.push_back("begin");
        co_await Wait(s);
        log.push_back("game@" + std::to_string(world().time.frameCount));
    }
    Routine RealWait(float s) {
        co_await WaitRealtime(s);
        log.push_back("real@" + std::to_string(world().time.frameCount));
    }
    // Has no end of its own, so a handle to it goes empty just when something else stops it.
    Routine Loop() {
        for (int i = 0;; ++i) {
            log.push_back("tick" + std::to_string(i));
            co_await NextFrame();
        }
    }
    Routine EndOfFrameThenFixed() {
        co_await EndOfFrame();
        log.push_back("eof");
        co_await FixedStep();
        log.push_back("fixed");
    }
    Routine Outer() {
        // Awaits the inner routine directly, without StartRoutine; the outer one resumes when it
        // has finished.
        co_await Inner();
        log.push_back("outer done");
    }
    Routine Inner() {
        co_await Wait(0.1f);
        log.push_back("inner done");
    }
    void Say() { log.push_back("said@" + std::to_string(world().time.frameCount)); }
    bool logLate = false;
    void LateUpdate() override {
        if (logLate) log.push_back("late");
    }
};

struct RoutineTest : ::testing::Test {
    World w;
    Runner* r = nullptr;
    void SetUp() override {
        r = w.CreateGameObject("runner")->AddComponent<Runner>();
        w.Step(1 / 60.f);  // started
        r->log.clear();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Step(1 / 60.f);
    }
};
}  // namespace

HS_TEST_COMPONENT_NAMED(Runner, "RoutineTestRunner") {
    // Invoke takes a name, not a pointer; this registration is what lets "Say" be found.
    t.op("Say", &Runner::Say);
}

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutine) {
    r->StartRoutine(r->GameWait(1));
    EXPECT_EQ(r->log, std::vector<std::string>{"begin"});
}

TEST_F(RoutineTest, GameTimeWaitsHoldAtTimeScaleZeroWhileRealTimeWaitsGoOn) {
    w.time.timeScale = 0;
    r->StartRoutine(r->GameWait(0.5f));
    r->StartRoutine(r->RealWait(0.5f));
    // One second of unscaled frames: enough for the real-time wait, while the game-time wait makes
    // no progress.
    Frames(60);
    EXPECT_EQ(r->log.size(), 2u);  // "begin", "real@..."
    EXPECT_EQ(r->log[1].rfind("real@", 0), 0u);
    w.time.timeScale = 1;
    // 31 frames are just over the 0.5 s wait, which starts to count down only now.
    Frames(31);
    EXPECT_EQ(r->log.back().rfind("game@", 0), 0u);
}

TEST_F(RoutineTest, WaitResumesOnTheFirstFrameAtOrAfterItsTime) {
    r->StartRoutine(r->GameWait(0.1f));  // started at frame 1; 0.1 s later is frame 7
    Frames(10);
    // The frame the routine was started in. 0.1 s is six frames of 1/60 s, hence f + 6.
    long long f = w.time.frameCount - 10;
    EXPECT_EQ(r->log.back(), "game@" + std::to_string(f + 6));
}

TEST_F(RoutineTest, StopHandleClearsAndDeactivationStops) {
    r->LoopEngine = r->StartRoutine(r->Loop());
    EXPECT_TRUE(r->LoopEngine);
    Frames(2);
    // Takes the caller's handle and clears it, so no separate reset is needed.
    r->StopRoutine(r->LoopEngine);
    EXPECT_FALSE(r->LoopEngine);
    size_t ticks = r->log.size();
    Frames(3);
    EXPECT_EQ(r->log.size(), ticks);

    RoutineHandle h = r->StartRoutine(r->Loop());
    r->gameObject().SetActive(false);
    // Checked before any further frame: the routine ends inside SetActive.
    EXPECT_FALSE(h) << "deactivating the object ends its routines";
    r->gameObject().SetActive(true);
    Frames(2);
    EXPECT_FALSE(h) << "and they do not come back";
}

TEST_F(RoutineTest, HandleReadsNoneOnceTheRoutineEnds) {
    RoutineHandle h = r->StartRoutine(r->GameWait(0.05f));
    EXPECT_TRUE(h);
    Frames(5);
    EXPECT_FALSE(h);
    // The world must let go of a finished routine, not just empty its handle.
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST_F(RoutineTest, EndOfFrameAfterLateUpdateAndFixedStepWaits) {
    r->logLate = true;
    r->StartRoutine(r->EndOfFrameThenFixed());
    Frames(1);
    ASSERT_GE(r->log.size(), 2u);
    EXPECT_EQ(r->log[0], "late");
    EXPECT_EQ(r->log[1], "eof");
    // Two more frames, 1/30 s, must contain a fixed step, and the routine resumes from it once.
    Frames(2);
    EXPECT_EQ(std::count(r->log.begin(), r->log.end(), "fixed"), 1);
}

TEST_F(RoutineTest, AwaitingARoutineWaitsForItsEnd) {
    r->StartRoutine(r->Outer());
    Frames(10);
    auto inner = std::find(r->log.begin(), r->log.end(), "inner done");
    auto outer = std::find(r->log.begin(), r->log.end(), "outer done");
    ASSERT_NE(inner, r->log.end());
    ASSERT_NE(outer, r->log.end());
    EXPECT_LT(inner, outer);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutines) {
    RoutineHandle h = r->StartRoutine(r->Loop());
    w.Destroy(&r->gameObject());
    Frames(1);
    EXPECT_FALSE(h);
}

TEST(DelayedCall, RunsWhenDueEvenOnADeactivatedObjectAndIsDroppedOnDestroy) {
    World w;
    auto* a = w.CreateGameObject("a")->AddComponent<Runner>();
    auto* b = w.CreateGameObject("b")->AddComponent<Runner>();
    w.Step(1 / 60.f);
    a->Invoke("Say", 0.1f);
    // Deactivation leaves a delayed call pending, unlike a routine; destroying the object drops
    // it.
    b->Invoke("Say", 0.1f);
    EXPECT_TRUE(a->IsInvoking("Say"));
    a->gameObject().SetActive(false);
    w.Destroy(&b->gameObject());
    for (int i = 0; i < 10; ++i) w.Step(1 / 60.f);
    ASSERT_EQ(a->log.size(), 1u);
    // Invoked at frame 1 and due 0.1 s, or six frames, later.
    EXPECT_EQ(a->log[0], "said@7");
    EXPECT_FALSE(a->IsInvoking("Say"));
}

TEST(DelayedCall, UnknownNameIsALoggedErrorAndCancelWorks) {
    World w;
    std::vector<std::string> errors;
    w.log().AddSink([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Error) errors.push_back(t);
    });
    auto* a = w.CreateGameObject("a")->AddComponent<Runner>();
    a->Invoke("NoSuchThing", 0);
    // The error is logged by Invoke itself, before any frame runs.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("NoSuchThing"), std::string::npos);
    a->Invoke("Say", 0.05f);
    a->CancelInvoke("Say");
    // Ten frames go well past the 0.05 s delay, so a call that survived the cancel would show in
    // the log.
    for (int i = 0; i < 10; ++i) w.Step(1 / 60.f);
    EXPECT_TRUE(std::none_of(a->log.begin(), a->log.end(),
                             [](auto& s) { return s.rfind("said", 0) == 0; }));
}
