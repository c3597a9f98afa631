// The player's heels through the world loop: growth and lift per heel, the legs, and what a
// bump between the player and a rival does: who falls, the recovery calls, the restart points.
#include <gtest/gtest.h>

#include "race_rules_fixture.h"

using namespace race_test;

namespace {

// Each lookup goes by scene path at the moment of the call instead of keeping a pointer, so the
// helpers still hold after a test reloads the level with Open. A number other than 1 means the
// second shoe or rival.
struct PlayerHeels : RaceRules {
    GameObject* Shoe(int i) { return AnyObj(i == 1 ? "Player/Model/Shoe1" : "Player/Model/Shoe2"); }
    Animator& Model() { return AnimatorAt("Player/Model"); }
    GameObject& Rival(int which) {
        return *AnyObj(which == 1 ? "Rival1Holder/Rival1" : "Rival2Holder/Rival2");
    }
    // The rival runs into the player where she stands.
    void Bump(int which) { Touch(Rival(which), player->transform().position()); }
};

// Compares component by component. It serves positions as well as scales: the spot of the dropped
// heels is checked with it too.
void ExpectScale(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

}  // namespace

TEST_F(PlayerHeels, EachHeelGrowsBothShoesAndLiftsTheBody) {
    const Vector3 start1 = Shoe(1)->transform().localScale();
    const Vector3 start2 = Shoe(2)->transform().localScale();
    auto* body = player->GetComponent<NavMeshAgent>();
    const float lift = body->baseOffset;

    // Five heels of 0.05 add 0.25 to the height of both shoes, while width and depth stay as they
    // were. The body's offset rises by 0.15 per heel, so 5 x 0.15 = 0.75.
    TakeHeels(5);  // ShoeIncValue 0.05
    ExpectScale(Shoe(1)->transform().localScale(), start1 + Vector3(0, 0.25f, 0));
    ExpectScale(Shoe(2)->transform().localScale(), start2 + Vector3(0, 0.25f, 0));
    EXPECT_NEAR(body->baseOffset - lift, 0.75f, 1e-5f);
}

// A bump makes two checks in turn, the rival's first. At 3 against 3 she falls and her tally drops
// to 0, so the second check asks 0 >= 3 and the player stands. At 0 against 0 the second check
// still holds after that reset, and both fall. For the second rival there is no check against the
// player: at 5 against 2 nobody falls.
TEST_F(PlayerHeels, TheRacerWithFewerHeelsFallsAndTheSecondRivalNeverTopplesThePlayer) {
    struct Case {
        int rival, yellow, purple, orange;
        bool rivalFalls, playerFalls;
    } cases[] = {
        {1, 3, 3, 0, true, false},  // a tie topples the rival
        {1, 0, 0, 0, true, true},   // then 0 >= 0 topples the player too
        {1, 2, 5, 0, false, true}, {2, 2, 0, 5, false, false}, {2, 3, 0, 3, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rival " << c.rival << ": " << c.yellow << " vs "
                                        << (c.rival == 1 ? c.purple : c.orange));
        // A fall changes tallies, animator flags, the steering and the shoes, so each case begins
        // on a freshly loaded level.
        Open(kStartLevel);
        gm->YellowCounter = c.yellow;
        gm->PurpleCounter = c.purple;
        gm->OrangeCounter = c.orange;
        gm->ShoesCounter = 4;
        Animator& rivalAnim = *Rival(c.rival).GetComponent<Animator>();
        Bump(c.rival);

        EXPECT_EQ(rivalAnim.GetBool("Fell Down"), c.rivalFalls);
        EXPECT_EQ(rivalAnim.applyRootMotion, c.rivalFalls);
        EXPECT_EQ(Rival(c.rival).GetComponent<NavMeshAgent>()->speed == 0, c.rivalFalls);
        const int tally = c.rival == 1 ? gm->PurpleCounter : gm->OrangeCounter;
        EXPECT_EQ(tally, c.rivalFalls ? 0 : (c.rival == 1 ? c.purple : c.orange));
        EXPECT_EQ(gm->YellowCounter, c.yellow) << "a fall never costs the player her tally";

        EXPECT_EQ(Model().GetBool("Falling"), c.playerFalls);
        EXPECT_EQ(cm->enabled(), !c.playerFalls);
        EXPECT_EQ(gm->ShoesCounter, c.playerFalls ? 0 : 4);
        EXPECT_EQ(Shoe(1)->activeSelf(), !c.playerFalls);
    }
}

TEST_F(PlayerHeels, AFallenPlayerLosesHerHeelsAndSteersAgainAfterTwoAndAHalfSeconds) {
    const Vector3 start1 = Shoe(1)->transform().localScale();
    const Vector3 start2 = Shoe(2)->transform().localScale();
    TakeHeels(2);
    gm->YellowCounter = 2;
    gm->PurpleCounter = 5;
    // Starts away from 0 so that the reset checked below can be seen.
    Model().SetFloat("Speed", 1);
    Bump(1);

    ExpectScale(Shoe(1)->transform().localScale(), start1);
    ExpectScale(Shoe(2)->transform().localScale(), start2);
    EXPECT_FALSE(Shoe(1)->activeSelf());
    EXPECT_FALSE(Shoe(2)->activeSelf());
    EXPECT_EQ(gm->ShoesCounter, 0);
    EXPECT_EQ(sc->agent->baseOffset, 0);
    EXPECT_EQ(Model().GetFloat("Speed"), 0);
    EXPECT_TRUE(Model().applyRootMotion);

    // The falling pose is cleared by a delayed call: still up after 0.06 s, gone after 0.12 s. The
    // checks bracket the moment instead of naming it, since such a call has to wait for a frame at
    // or past its time.
    RunFor(0.06f);
    EXPECT_TRUE(Model().GetBool("Falling"));
    RunFor(0.06f);
    EXPECT_FALSE(Model().GetBool("Falling"));
    EXPECT_FALSE(Model().applyRootMotion);
    RunFor(2.28f);  // 2.4 s after the bump
    EXPECT_FALSE(cm->enabled());
    RunFor(0.12f);
    EXPECT_TRUE(cm->enabled());

    // Bump put this rival on the player's spot; she has to go first, or another contact could
    // knock the player down while she takes the heel.
    Away(*AnyObj("Rival1Holder/Rival1"), 50);
    TakeHeel();  // the next heel brings the shoes back, one step above the start
    EXPECT_TRUE(Shoe(1)->activeSelf());
    ExpectScale(Shoe(1)->transform().localScale(), start1 + Vector3(0, 0.05f, 0));
}

TEST_F(PlayerHeels, AFallenRivalDropsHerHeelsAndGetsUpAfterOneSecond) {
    GameObject& rival = Rival(1);
    Animator& anim = *rival.GetComponent<Animator>();
    auto* agent = rival.GetComponent<NavMeshAgent>();
    // Offset, shoe scales and tags all start off their resting values, otherwise the resets
    // checked after the fall would pass without anything having happened.
    agent->baseOffset = 0.5f;
    r1->Shoe1->transform().SetLocalScale({0.1f, 0.3f, 0.2f});
    r1->Shoe2->transform().SetLocalScale({0.1f, 0.3f, 0.2f});
    for (auto& point : r1->WayPoints) point->tag = "Untagged";
    gm->YellowCounter = gm->PurpleCounter = 3;
    Bump(1);

    GameObject* heap = w.Find("HeelsChunk");
    ASSERT_NE(heap, nullptr);
    const Transform& spot = AnyObj("Course/HeelsHeap")->transform();
    ExpectScale(heap->transform().position(), spot.position());
    // Compared by angle, since a quaternion and its negation stand for the same rotation.
    EXPECT_LT(Quat::Angle(heap->transform().rotation(), spot.rotation()), 0.01f);
    EXPECT_FALSE(r1->Shoe1->activeSelf());
    EXPECT_FALSE(r1->Shoe2->activeSelf());
    EXPECT_EQ(agent->baseOffset, 0);
    // Her route points are hers to collect again, re-tagged in the frame of the fall.
    EXPECT_EQ(Count("fell Down"), 1);
    EXPECT_FALSE(sc->AIFellDown);
    for (auto& point : r1->WayPoints) EXPECT_EQ(point->tag, "Purple");

    RunFor(0.12f);
    ExpectScale(r1->Shoe1->transform().localScale(), r1->DefaultShoeScale1);
    ExpectScale(r1->Shoe2->transform().localScale(), r1->DefaultShoeScale2);
    EXPECT_FALSE(r1->Shoe1->activeSelf()) << "hidden until her next heel";
    EXPECT_TRUE(anim.GetBool("Fell Down"));
    RunFor(0.84f);  // 0.98 s after the fall
    EXPECT_TRUE(anim.GetBool("Fell Down"));
    RunFor(0.06f);
    EXPECT_FALSE(anim.GetBool("Fell Down"));
    EXPECT_FALSE(anim.applyRootMotion);
    EXPECT_EQ(agent->speed, 20);
    EXPECT_EQ(Count("fell Down"), 1);
}

// Where she restarts depends on how far she has come. Before the first gate she goes back to point
// 0 with 0 heels. Past it, with 9 or 10 heels, she gets 14 heels and point 15 (first rival) or 12
// (second). The second gate needs more than 10, so at exactly 10 she is still sent back, while at
// 11 she keeps point 7 and her 11 heels.
TEST_F(PlayerHeels, AFallenRivalRestartsOnTheRoutePointOfHerPlatform) {
    // Both rivals' second gate opens at 10 heels here: past it, she keeps her place.
    struct Case {
        int rival;
        bool pastFirstGate;
        int heelsBefore;
        int point, heels;
    } cases[] = {{1, true, 9, 15, 14}, {1, false, 9, 0, 0},   {2, true, 9, 12, 14},
                 {2, false, 9, 0, 0},  {1, true, 10, 15, 14}, {1, true, 11, 7, 11},
                 {2, true, 11, 7, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rival " << c.rival << " past gate " << c.pastFirstGate
                                        << " with " << c.heelsBefore << " heels");
        Open(kStartLevel);
        gm->YellowCounter = 20;
        // Taken after Open, because loading the level replaces the rivals. This count on the rival
        // herself picks the restart point; who falls is settled by the tallies on the level's
        // state holder, where 20 puts the player ahead.
        int* point = c.rival == 1 ? &r1->WayPointIndex : &r2->WayPointIndex;
        int* heels = c.rival == 1 ? &r1->AI_HeelsCounter : &r2->AI_HeelsCounter;
        (c.rival == 1 ? r1->FirstGateCleared : r2->FirstGateCleared) = c.pastFirstGate;
        *point = 7;
        *heels = c.heelsBefore;
        Bump(c.rival);
        EXPECT_EQ(*point, c.point);
        EXPECT_EQ(*heels, c.heels);
    }
}

TEST_F(PlayerHeels, LegsStretchForTheSlideAndFollowTheSlideCurveWhileSliding) {
    FullBodyBipedIK& ik = *player->GetComponent<FullBodyBipedIK>();
    ASSERT_TRUE(w.CallOperation(*sc, "LegsStrech"));
    EXPECT_EQ(ik.IKPositionWeight, 1);
    ASSERT_TRUE(w.CallOperation(*sc, "LegsDefault"));
    EXPECT_EQ(ik.IKPositionWeight, 0);
    ASSERT_TRUE(w.CallOperation(*sc, "StartScale"));
    EXPECT_EQ(ik.IKPositionWeight, 0) << "not sliding: nothing changes";
    // The opened gate is what makes StartScale treat the player as sliding; the same call had no
    // effect just before.
    pa->GateOpend = true;
    ASSERT_TRUE(w.CallOperation(*sc, "StartScale"));
    EXPECT_NEAR(ik.IKPositionWeight, 0.75f, 1e-6f);  // 1 - the curve at the slide's start
}

TEST_F(PlayerHeels, BindableTuningResetsTheGateCountAndRaisesBothShoes) {
    gm->ShoesCounter = 5;
    const Vector3 start1 = Shoe(1)->transform().localScale();
    const Vector3 start2 = Shoe(2)->transform().localScale();
    ASSERT_TRUE(w.CallOperation(*sc, "ResetGateCounter"));
    ASSERT_TRUE(w.CallOperation(*sc, "ResetAllPositions"));
    EXPECT_EQ(gm->ShoesCounter, 0);
    ExpectScale(Shoe(1)->transform().localScale(), start1 + Vector3(0, 0.0035f, 0));
    ExpectScale(Shoe(2)->transform().localScale(), start2 + Vector3(0, 0.0035f, 0));
}
