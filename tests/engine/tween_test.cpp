// Tweens and the tween-animation component, advanced by the world loop in game time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "engine/scene/asset_library.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_animation.h"
#include "engine/tween/tween_system.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;
using ::testing::HasSubstr;

namespace {

constexpr float kDt = 1 / 60.f;

void Advance(World& w, float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame count. For 0.25 seconds the quotient
    // may come out just under 15, and plain truncation would then run 14 frames.
    for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) w.Step(kDt);
}

// Angle in degrees about x of a rotation that only turns about x.
float PitchOf(const Quaternion& q) {
    // For a turn by angle a about x, q.x is sin(a / 2) and q.w is cos(a / 2), so atan2 gives half
    // the angle. A quarter turn has both at 0.707, giving 45 and, doubled, 90. The result can be
    // negative, because q and -q describe the same turn.
    return 2 * std::atan2(q.x, q.w) * Mathf::Rad2Deg;
}

struct TweenWorld : ::testing::Test {
    World w;
    Transform& Make(const char* name, Vector3 pos = {0, 0, 0}) {
        GameObject* go = w.CreateGameObject(name);
        go->transform().SetPosition(pos);
        return go->transform();
    }
};

}  // namespace

TEST(Easing, EveryEaseStartsAtZeroEndsAtOneAndReadsItsName) {
    // Runs through every value below kEaseCount, so an ease added within that count is tested
    // without a change here.
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = static_cast<Ease>(i);
        SCOPED_TRACE(EaseName(e));
        EXPECT_EQ(Evaluate(e, 0), 0.0f);
        EXPECT_EQ(Evaluate(e, 1), 1.0f);
        // Progress outside 0 to 1 is clamped to the ends, even for eases that overshoot in
        // between.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.0f);
        Ease parsed = Ease::Linear;
        ASSERT_TRUE(ParseEase(EaseName(e), parsed));
        EXPECT_EQ(parsed, e);
    }
    EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6f);
    // The quadratic ease-out is 1 - (1 - t)^2, which is 1 - 0.25 = 0.75 at the half.
    EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6f);
    EXPECT_NEAR(Evaluate(Ease::InOutBounce, 0.5f), 0.5f, 1e-6f);
    EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);  // the wind-up dips below the start
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
}

TEST_F(TweenWorld, EachKindLandsExactlyOnItsEndValue) {
    struct Case {
        const char* name;
        std::function<Tween(Transform&)> make;
        std::function<void(Transform&)> check;
    };
    // Pairs a tween of half a second with the check for its end value. The checks use exact
    // equality and mostly fractions that floats cannot hold exactly, so an end value left to
    // interpolation error would fail. LocalMoveY must also leave x and z at their starting 1.
    const Case cases[] = {
        {"Move",
         [](Transform& t) {
             return Tweens::Move(t, {3.1f, -2.7f, 0.3f}, 0.5f);
         },
         [](Transform& t) { EXPECT_EQ(t.position(), Vector3(3.1f, -2.7f, 0.3f)); }},
        {"LocalMoveY", [](Transform& t) { return Tweens::LocalMoveY(t, 0.7f, 0.5f); },
         [](Transform& t) { EXPECT_EQ(t.localPosition(), Vector3(1, 0.7f, 1)); }},
        {"Scale",
         [](Transform& t) {
             return Tweens::Scale(t, {0.3f, 2, 0.1f}, 0.5f);
         },
         [](Transform& t) { EXPECT_EQ(t.localScale(), Vector3(0.3f, 2, 0.1f)); }},
        {"Rotate",
         [](Transform& t) {
             // OutBack swings past the target before settling, so landing on 135 degrees shows
             // that the overshoot leaves nothing behind.
             return Tweens::Rotate(t, {0, 135, 0}, 0.5f).SetEase(Ease::OutBack);
         },
         [](Transform& t) { EXPECT_EQ(t.rotation(), glm::normalize(Quat::Euler(0, 135, 0))); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Transform& t = Make(c.name, {1, 1, 1});
        Tween tw = c.make(t);
        Advance(w, 0.25f);
        EXPECT_TRUE(tw.IsPlaying());
        // 15 frames have run and 18 more follow, 33 in all, which safely passes the 30 frames the
        // tween needs.
        Advance(w, 0.3f);
        c.check(t);
        // The handle still answers after the tween has been removed: complete stays true while
        // active turns false.
        EXPECT_TRUE(tw.IsComplete());
        EXPECT_FALSE(tw.IsActive()) << "auto-killed";
    }
    EXPECT_EQ(w.system<TweenSystem>()->activeCount(), 0);
}

TEST_F(TweenWorld, DelayHoldsTheStartWhichIsReadWhenTheTweenStarts) {
    Transform& t = Make("Box");
    int started = 0, completed = 0;
    Tween tw = Tweens::Move(t, {0, 0, 10}, 1.0f)
                   .SetEase(Ease::Linear)
                   .SetDelay(0.5f)
                   .OnStart([&] { ++started; })
                   .OnComplete([&] { ++completed; });
    Advance(w, 0.25f);
    EXPECT_EQ(t.position(), Vector3(0, 0, 0));
    t.SetPosition({0, 0, 5});  // moved by the game during the delay: the tween starts here
    Advance(w, 0.25f);
    EXPECT_EQ(started, 1);
    EXPECT_NEAR(tw.Elapsed(), 0.0f, 1e-4f);  // the delay does not count
    Advance(w, 0.5f);
    // Starting from z 5, half of a one second linear move to 10 gives 7.5. Had the start been read
    // when the tween was created, z would be 5 here.
    ExpectNear(t.position(), {0, 0, 7.5f});
    Advance(w, 1.0f);
    EXPECT_EQ(t.position(), Vector3(0, 0, 10));
    EXPECT_EQ(started, 1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenWorld, LoopTypesDecideWhereRepeatedPlaysEnd) {
    struct Case {
        LoopType type;
        int loops;
        float endY;
    };
    // With a move from 0 to 1, Restart ends each play at 1. Yoyo runs every second play backwards,
    // so two plays end at 0 and three at 1. Incremental continues from where the last play ended,
    // so three plays reach 3.
    for (Case c : {Case{LoopType::Restart, 2, 1}, Case{LoopType::Yoyo, 2, 0},
                   Case{LoopType::Yoyo, 3, 1}, Case{LoopType::Incremental, 3, 3}}) {
        // Puts the loop type in the tens and the loop count in the units, so a failure shows which
        // case it came from.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.loops);
        Transform& t = Make("Coin");
        int completed = 0;
        Tweens::LocalMoveY(t, 1, 0.25f)
            .SetEase(Ease::Linear)
            .SetLoops(c.loops, c.type)
            .OnComplete([&] { ++completed; });
        // For two loops this stops near 0.375 of 0.5 seconds. The 0.25 seconds that follow carry
        // the tween past its end, so completion must fall in that second stretch.
        Advance(w, 0.25f * c.loops - 0.125f);  // half way through the last play
        EXPECT_EQ(completed, 0);
        Advance(w, 0.25f);
        EXPECT_EQ(t.localPosition().y, c.endY);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenWorld, IncrementalWorldAxisSpinKeepsTurning) {
    Transform& t = Make("Pickup");
    // A loop count of -1 repeats without end, so this tween never completes by itself.
    Tween tw = Tweens::Rotate(t, {360, 0, 0}, 1.0f, RotateMode::WorldAxisAdd)
                   .SetEase(Ease::Linear)
                   .SetLoops(-1, LoopType::Incremental);
    Advance(w, 0.25f);
    EXPECT_NEAR(PitchOf(t.rotation()), 90, 0.05f);
    Advance(w, 10.0f);  // ten more turns
    EXPECT_TRUE(tw.IsPlaying());
    // Ten whole turns bring the object back to the same 90 degrees; a small error added in each
    // loop would show up here.
    EXPECT_NEAR(PitchOf(t.rotation()), 90, 0.05f);
    Advance(w, 0.25f);
    // A half turn may read as 180 or -180 depending on the sign of the quaternion, so the size
    // alone is compared.
    EXPECT_NEAR(std::fabs(PitchOf(t.rotation())), 180, 0.05f);
}

TEST_F(TweenWorld, KillStopsWhereItIsOrJumpsToTheEndWhenAskedToComplete) {
    Transform& a = Make("A");
    Transform& b = Make("B");
    int completedA = 0, completedB = 0;
    Tween ta =
        Tweens::Move(a, {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completedA; });
    Tween tb = Tweens::Move(b, {10, 0, 0}, 1).OnComplete([&] { ++completedB; });
    Advance(w, 0.5f);
    // A plain Kill leaves the object where it is and skips OnComplete, while Kill(true) puts it on
    // its end value and runs OnComplete before returning.
    ta.Kill();
    tb.Kill(true);
    const Vector3 stoppedAt = a.position();
    EXPECT_EQ(b.position(), Vector3(10, 0, 0));
    EXPECT_EQ(completedB, 1);
    // Runs past the planned end of both tweens, to show that a no longer moves and that b does not
    // complete a second time.
    Advance(w, 1.0f);
    EXPECT_EQ(a.position(), stoppedAt);
    EXPECT_NEAR(stoppedAt.x, 5, 1e-3f);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(completedB, 1);
    EXPECT_FALSE(ta.IsActive());
    EXPECT_FALSE(tb.IsActive());
    ta.Kill(true);  // killing again does nothing
    EXPECT_EQ(completedA, 0);
}

TEST_F(TweenWorld, PauseAndTimeScaleZeroHoldTheTween) {
    Transform& t = Make("Box");
    Tween tw = Tweens::LocalMove(t, {0, 4, 0}, 1).SetEase(Ease::Linear);
    Advance(w, 0.25f);
    tw.Pause();
    Advance(w, 1.0f);
    // The move covers 4 in one second, so a quarter of a second gives y 1. The paused second adds
    // nothing to it.
    ExpectNear(t.localPosition(), {0, 1, 0});
    EXPECT_FALSE(tw.IsPlaying());
    tw.Play();
    Advance(w, 0.25f);
    ExpectNear(t.localPosition(), {0, 2, 0});
    // Frames still run at time scale 0, but no game time passes, so the tween holds without having
    // been paused.
    w.time.timeScale = 0;
    Advance(w, 1.0f);
    ExpectNear(t.localPosition(), {0, 2, 0});
    w.time.timeScale = 1;
    Advance(w, 0.5f);
    // The playing stretches add up to 0.25 + 0.25 + 0.5 = 1 second, exactly the duration.
    EXPECT_EQ(t.localPosition(), Vector3(0, 4, 0));
}

TEST_F(TweenWorld, DestroyedTargetKillsItsTweensSilently) {
    Transform& t = Make("Enemy");
    GameObject* owner = w.CreateGameObject("Hud");
    int completed = 0, calls = 0;
    Tween move = Tweens::Scale(t, {2, 2, 2}, 1).OnComplete([&] { ++completed; });
    // This tween moves no transform; the owner object ties its life to the scene, so destroying
    // the owner has to end it.
    Tween fade = Tweens::Float(w, owner, 0, 1, 1, [&](float) { ++calls; });
    Advance(w, 0.25f);
    const int callsBefore = calls;
    EXPECT_GT(callsBefore, 0);
    w.Destroy(&t.gameObject());
    w.Destroy(owner);
    // Twice the length of either tween, so a survivor would have completed or called its setter by
    // now.
    Advance(w, 2.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(calls, callsBefore);
    EXPECT_FALSE(move.IsActive());
    move.Kill(true);  // a handle to a dead tween is harmless
    move.Restart();
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(w.system<TweenSystem>()->activeCount(), 0);
}

TEST_F(TweenWorld, RestartGoesBackToTheStartAndReplays) {
    Transform& t = Make("Box");
    int started = 0;
    // Without SetAutoKill(false) the finished tween would be removed, and Restart would have
    // nothing left to replay.
    Tween tw = Tweens::LocalMoveY(t, 2, 0.5f).SetEase(Ease::Linear).SetAutoKill(false).OnStart([&] {
        ++started;
    });
    Advance(w, 0.75f);
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_TRUE(tw.IsActive());
    tw.Restart();
    // Restart puts the start value back at once, without waiting for a frame.
    EXPECT_EQ(t.localPosition().y, 0.0f);
    Advance(w, 0.25f);
    EXPECT_NEAR(t.localPosition().y, 1, 1e-3f);
    Advance(w, 0.5f);
    EXPECT_EQ(t.localPosition().y, 2.0f);
    // OnStart belongs to the first start of the tween and does not run again for the replay.
    EXPECT_EQ(started, 1);
}

TEST(TweenAnimationScene, DORestartPlaysAgainFromThePreparedPose) {
    World w;
    w.SetSceneSource(AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/animation",
                                               std::string(HS_TEST_DATA) + "/animation/coin.json"));
    w.LoadSceneNow(0);
    GameObject* coin = w.Find("Coin");
    auto* anim = coin->GetComponent<TweenAnimation>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->ease, Ease::Linear);
    EXPECT_EQ(anim->loopType, LoopType::Yoyo);

    Advance(w, 0.5f);  // relative: from y 1 towards y 3
    EXPECT_NEAR(coin->transform().localPosition().y, 2, 0.05f);
    Advance(w, 1.0f);
    // Exact, as the tween has ended by now: the prepared y 1 plus the relative 2.
    EXPECT_EQ(coin->transform().localPosition().y, 3.0f);

    // Calls the operation by its name, and the result tells whether the call was made.
    ASSERT_TRUE(w.CallOperation(*anim, "DORestart"));
    EXPECT_EQ(coin->transform().localPosition().y, 1.0f);  // at once, before any frame
    Advance(w, 0.5f);
    EXPECT_NEAR(coin->transform().localPosition().y, 2, 0.05f);
    ASSERT_TRUE(w.CallOperation(*anim, "DOPause"));
    // Taken after the pause, at about y 2, so the next check is for no movement at all and not for
    // a rough position.
    const float held = coin->transform().localPosition().y;
    Advance(w, 1.0f);
    EXPECT_EQ(coin->transform().localPosition().y, held);
    ASSERT_TRUE(w.CallOperation(*anim, "DOPlay"));
    Advance(w, 1.0f);
    // Had the restart measured from the pose at that moment, y 3, the end would be 5.
    EXPECT_EQ(coin->transform().localPosition().y, 3.0f) << "relative to the prepared pose";
}

TEST(TweenAnimationScene, LoopTypeIsANameNotANumber) {
    World w;
    w.SetSceneSource(
        AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/animation",
                                  std::string(HS_TEST_DATA) + "/animation/bad_loop_type.json"));
    try {
        w.LoadSceneNow(0);
        // FAIL returns from the test at once, so a load that wrongly succeeds is reported and not
        // passed over.
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        // The message names the place in the scene file, the accepted names and the value found,
        // so the number 1 is rejected instead of being taken as an enum value.
        EXPECT_THAT(e.what(), HasSubstr("/components/TweenAnimation/loopType: expected loop type "
                                        "(one of Restart, Yoyo, Incremental), got 1"));
    }
}

TEST(TweenAnimationScene, UnknownEaseNameIsALoadError) {
    World w;
    w.SetSceneSource(
        AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/animation",
                                  std::string(HS_TEST_DATA) + "/animation/bad_ease.json"));
    try {
        w.LoadSceneNow(0);
        FAIL() << "loaded";
    } catch (const SceneError& e) {
        // The message is checked in pieces: the place, one valid name from the list and the
        // rejected text. The whole list of eases need not be repeated here.
        EXPECT_THAT(e.what(), HasSubstr("/components/TweenAnimation/ease: expected ease name"));
        EXPECT_THAT(e.what(), HasSubstr("InOutSine"));
        EXPECT_THAT(e.what(), HasSubstr("\"InOutWobble\""));
    }
}
