// The race's trigger rules through the world loop: heels and the gate rhythm, the percentage
// labels, pickups coming back, the gate entry that starts a slide, the three stage rules, the
// rivals' heels and gates, and the bindable alternatives.
#include <gtest/gtest.h>

#include "race_rules_fixture.h"

using namespace race_test;

namespace {

// Adds lookups to the shared race fixture. They go through AnyObj because many of the objects
// checked here are switched off at that moment.
struct TriggerRules : RaceRules {
    // Any number other than 1 means the second rival. Tests pass 3 - n to get the other one: 3 - 1
    // = 2 and 3 - 2 = 1.
    GameObject& Rival(int which) {
        return *AnyObj(which == 1 ? "Rival1Holder/Rival1" : "Rival2Holder/Rival2");
    }
    bool DoorOpen(const char* path, const char* parameter) {
        return AnimatorAt(path).GetBool(parameter);
    }
    // The first gate has two doors with different parameter names, and Door1's is "Gate2Open"
    // although it belongs to gate 1. A false result only says that they are not both open.
    bool Gate1Open() {
        return DoorOpen("Course/Doors/Door1", "Gate2Open") &&
               DoorOpen("Course/Doors/Door2", "GateOpen");
    }
    // The controller's radius decides how far away she touches pickups; the rules widen it from
    // 0.5 to 1.
    float ReachRadius() { return player->GetComponent<CharacterController>()->radius; }
};

// Where the player is put when she enters the first gate; the second gate leaves her where she
// touched it.
const Vector3 kFirstGateSpot{-110.6f, -8.32f, 61.059f};

}  // namespace

// With 12 heels to collect, the 12th heel asks for a gate while none is unlocked yet; the 13th
// finds 12 counted, unlocks gate 1 and opens it at once.
TEST_F(TriggerRules, FirstGateOpensOnTheHeelAfterHeelsToCollect) {
    TakeHeels(11);
    EXPECT_EQ(gm->ShoesCounter, 11);
    EXPECT_EQ(gm->YellowCounter, 11);
    EXPECT_EQ(ReachRadius(), 0.5f);

    TakeHeel();
    EXPECT_EQ(gm->ShoesCounter, 12);
    EXPECT_EQ(gm->GatesCounter, 0);
    EXPECT_FALSE(Gate1Open());
    EXPECT_FALSE(AnyObj("Course/Gate1Trigger")->activeSelf());
    EXPECT_EQ(ReachRadius(), 1) << "the reach widens once the count is reached";
    EXPECT_EQ(Count("Gate Should Open"), 0);

    TakeHeel();
    EXPECT_EQ(Count("Gate Should Open"), 1);
    EXPECT_EQ(gm->GatesCounter, 1);
    EXPECT_TRUE(Gate1Open());
    EXPECT_EQ(pa->PositionIndex, 1);
    // The entry trigger was still off at the 12th heel and comes on together with the doors, so
    // the gate cannot be entered while it is shut.
    EXPECT_TRUE(AnyObj("Course/Gate1Trigger")->activeSelf());
    EXPECT_FALSE(AnyObj("Course/Gate2Trigger")->activeSelf());
    EXPECT_FALSE(player->GetComponent<NavMeshAgent>()->enabled()) << "the slide driver has her";
}

TEST_F(TriggerRules, GateLabelsShowPercentagesAndHideAbove100) {
    // The second gate's preset is already above 100: hidden at the first heel, unchanged.
    gm->GateValue2 = 120;
    TakeHeel();
    EXPECT_EQ(Label("Canvas/InPlay/Gate2Label").text, "0%");
    EXPECT_EQ(gm->GateValue2, 120);
    EXPECT_FALSE(Label("Canvas/InPlay/Gate2Label").enabled());
    EXPECT_EQ(gm->GateValue3, 0) << "gate 3 counts only while GateNumber is 4";

    // Each heel adds 10, so 1 + 9 heels make exactly 100, which is still shown. The 11th makes
    // 110: the label hides, but the value has gone on counting.
    TakeHeels(9);
    EXPECT_EQ(Label("Canvas/InPlay/Gate1Label").text, "100%");
    EXPECT_TRUE(Label("Canvas/InPlay/Gate1Label").enabled());
    TakeHeel();
    EXPECT_EQ(gm->GateValue, 110);
    EXPECT_FALSE(Label("Canvas/InPlay/Gate1Label").enabled());
    EXPECT_TRUE(Label("Canvas/InPlay/Gate3Label").enabled());

    // The 11 heels taken so far added nothing to gate 3, so the first one after this change shows
    // 10%.
    gm->GateNumber = 4;
    TakeHeel();
    EXPECT_EQ(Label("Canvas/InPlay/Gate3Label").text, "10%");
}

TEST_F(TriggerRules, TakenPickupsComeBackAfterSevenSecondsOnlyWhenTheirIdIsZero) {
    GameObject* back = SpawnHeel(0);
    GameObject* gone = SpawnHeel(1);
    w.Step(kFrame);
    Touch(*player, back->transform().position());
    EXPECT_TRUE(gm->ShoesPickedUp) << "the lift runs in the frame of the pickup";
    // The pickup flag lasts a single frame: the next step clears it.
    w.Step(kFrame);
    EXPECT_FALSE(gm->ShoesPickedUp);
    Touch(*player, gone->transform().position());
    Away(*player);
    EXPECT_FALSE(back->activeSelf());
    EXPECT_FALSE(gone->activeSelf());

    RunFor(6.8f);  // 6.86 s after the first pickup
    EXPECT_FALSE(back->activeSelf());
    // Now about 7.06 s after the pickup, so the two checks hold the 7 s delay between 6.86 and
    // 7.06.
    RunFor(0.2f);
    EXPECT_TRUE(back->activeSelf());
    EXPECT_EQ(back->tag, "Yellow");
    // About 8 s after the second heel was taken, so it is not merely late.
    RunFor(1);
    EXPECT_FALSE(gone->activeSelf());
}

TEST_F(TriggerRules, RivalPickupsCountForTheirRivalAndComeBackUntagged) {
    struct Case {
        int rival;
        const char* pickup;
    } cases[] = {{1, "Course/PurpleHeel"}, {2, "Course/PinkHeel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pickup);
        // Reopening the level puts the counters back to zero for each case. Objects must be looked
        // up after this call, since they belong to the newly loaded scene.
        Open(kStartLevel);
        GameObject* heel = AnyObj(c.pickup);
        // The other rival's pickup is not hers: nothing happens.
        Touch(Rival(3 - c.rival), heel->transform().position());
        // Rival 1 is sent to 50 and rival 2 to -50 throughout, so the two never end up in the same
        // place.
        Away(Rival(3 - c.rival), 3 - c.rival == 1 ? 50.0f : -50.0f);
        EXPECT_TRUE(heel->activeSelf());

        Ref<GameObject> shoe = c.rival == 1 ? r1->Shoe1 : r2->Shoe1;
        // Read before the touch, as the pickup changes this scale.
        const float heelY = shoe->transform().localScale().y;
        Touch(Rival(c.rival), heel->transform().position());
        EXPECT_FALSE(heel->activeSelf());
        EXPECT_EQ(c.rival == 1 ? r1->AI_HeelsCounter : r2->AI_HeelsCounter, 1);
        // Both tallies are checked, so a heel credited to the wrong rival fails here.
        EXPECT_EQ(gm->PurpleCounter, c.rival == 1 ? 1 : 0);
        EXPECT_EQ(gm->OrangeCounter, c.rival == 2 ? 1 : 0);
        EXPECT_GT(shoe->transform().localScale().y, heelY) << "her heel grew";

        Away(Rival(c.rival), c.rival == 1 ? 50.0f : -50.0f);
        // The frames spent in Touch and Away count towards the 7 s as well, which is why this run
        // stops at 6.9 and a further 0.12 is enough.
        RunFor(6.9f);
        EXPECT_FALSE(heel->activeSelf());
        RunFor(0.12f);
        EXPECT_TRUE(heel->activeSelf());
        EXPECT_EQ(heel->tag, "Untagged");
        Touch(Rival(c.rival), heel->transform().position());
        EXPECT_TRUE(heel->activeSelf()) << "not hers until she is re-tagged";
    }
}

// Entering a gate hands the player to the slide driver; only the first gate places her.
TEST_F(TriggerRules, EnteringAGateStartsTheSlideAndShowsTheNextPickupsASecondLater) {
    struct Case {
        int gatesCounter;
        const char* trigger;
        bool placed;
    } cases[] = {{1, "Course/Gate1Trigger", true}, {2, "Course/Gate2Trigger", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        Open(kStartLevel);
        // The gate count is set by hand instead of being earned. The 13 heels, the 90 degree turn
        // and the Speed of 1 are there to be undone: entering the gate must bring all three back
        // to zero.
        gm->GatesCounter = c.gatesCounter;
        gm->ShoesCounter = 13;
        AnyObj(c.trigger)->SetActive(true);
        player->transform().SetRotation(Quat::Euler(0, 90, 0));
        AnimatorAt("Player/Model").SetFloat("Speed", 1);
        // Read before the touch, because entering the first gate moves the player away from here.
        const Vector3 at = AnyObj(c.trigger)->transform().position();
        Touch(*player, at);

        EXPECT_TRUE(pa->GateOpend);
        EXPECT_TRUE(gm->FirstGateClear);
        EXPECT_FALSE(cm->AllowMove);
        EXPECT_EQ(player->GetComponent<FullBodyBipedIK>()->IKPositionWeight, 1);
        EXPECT_EQ(AnimatorAt("Player/Model").GetFloat("Speed"), 0);
        EXPECT_LT(Quat::Angle(player->transform().localRotation(), kIdentity), 0.01f);
        EXPECT_EQ(gm->ShoesCounter, 0);
        const Vector3 now = player->transform().position();
        const Vector3 want = c.placed ? kFirstGateSpot : at;
        EXPECT_NEAR(Vec::Distance(now, want), 0, 1e-4f);
        // The passed gate's label goes; the next one stays.
        EXPECT_EQ(Label("Canvas/InPlay/Gate1Label").enabled(), c.gatesCounter != 1);
        EXPECT_EQ(Label("Canvas/InPlay/Gate2Label").enabled(), c.gatesCounter != 2);
        EXPECT_TRUE(Label("Canvas/InPlay/Gate3Label").enabled());

        // The two runs come to 1.04 s and so bracket the one second delay.
        RunFor(0.94f);
        EXPECT_FALSE(AnyObj("Course/Platform2Pickups")->activeSelf());
        RunFor(0.1f);
        EXPECT_TRUE(AnyObj("Course/Platform2Pickups")->activeSelf());
        // Leaving the trigger counts the gate: the placed player has left it already.
        EXPECT_EQ(gm->GateNumber, c.placed ? 1 : 0);
        // At the second gate she is still inside the trigger, so this is what raises GateNumber to
        // 1. At the first gate it must stay 1, which shows that the exit is not counted twice.
        Away(*player);
        EXPECT_EQ(gm->GateNumber, 1);
    }
}

TEST_F(TriggerRules, ThePlayerOnTheStageWinsAndTheCompletePanelFollowsFourSecondsLater) {
    TouchObj(*player, "Course/Stage");
    EXPECT_TRUE(gm->LevelCompleted);
    EXPECT_FALSE(AnyObj("Canvas/InPlay")->activeSelf());
    EXPECT_FALSE(cm->enabled());
    // The rivals' objects are switched off by this rule, yet their components can still be read.
    EXPECT_EQ(Rival(1).GetComponent<NavMeshAgent>()->speed, 0);
    EXPECT_TRUE(AnimatorAt("Player/Model").GetBool("Dancing"));
    EXPECT_TRUE(AnimatorAt("Player/Model").applyRootMotion);
    EXPECT_FALSE(Rival(1).activeSelf());
    EXPECT_FALSE(Rival(2).activeSelf());
    EXPECT_LT(Quat::Angle(player->transform().localRotation(), Quat::Euler(0, 200, 0)), 0.01f);

    // 3.94 s and then 4.04 s bracket the four second wait for the panel.
    RunFor(3.94f);
    EXPECT_FALSE(AnyObj("Canvas/Complete")->activeSelf());
    RunFor(0.1f);
    EXPECT_TRUE(AnyObj("Canvas/Complete")->activeSelf());
    EXPECT_FALSE(AnyObj("Canvas/Failed")->activeSelf());
}

TEST_F(TriggerRules, TheFirstRivalOnTheStageFailsTheLevelAndStopsEveryoneElse) {
    // Both are switched on first, so the checks below can see the rule switch them off.
    r2->SetEnabled(true);
    r2->CollectHeels = true;
    TouchObj(Rival(1), "Course/Stage");
    EXPECT_TRUE(AnyObj("Canvas/Failed")->activeSelf());
    EXPECT_FALSE(AnyObj("Canvas/InPlay")->activeSelf());
    EXPECT_FALSE(Rival(1).GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(cm->enabled());
    // This is where the two rivals' rules differ: the first rival also stops the player's slide
    // driver, so she cannot arrive afterwards.
    EXPECT_FALSE(pa->enabled());
    EXPECT_EQ(Rival(2).GetComponent<NavMeshAgent>()->speed, 0);
    EXPECT_FALSE(r2->CollectHeels);
    EXPECT_TRUE(Rival(1).GetComponent<Animator>()->GetBool("Dancing"));
    EXPECT_FALSE(r2->enabled());
    EXPECT_FALSE(Rival(2).activeSelf());
    EXPECT_TRUE(r1->LevelCompleted);
}

// The second rival switches off only the joystick: a player already on her way still arrives.
TEST_F(TriggerRules, TheSecondRivalOnTheStageFailsTheLevelYetThePlayerStillArrives) {
    TouchObj(Rival(2), "Course/Stage");
    EXPECT_TRUE(AnyObj("Canvas/Failed")->activeSelf());
    EXPECT_FALSE(AnyObj("Canvas/InPlay")->activeSelf());
    auto* agent = Rival(2).GetComponent<NavMeshAgent>();
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(agent->speed, 0);
    EXPECT_FALSE(cm->enabled());
    EXPECT_FALSE(Rival(1).activeSelf());
    EXPECT_TRUE(Rival(2).activeSelf());

    pa->SetEnabled(true);  // walking to the stage
    // This also shows that the player's object is still active, unlike the other rival's.
    EXPECT_TRUE(pa->isActiveAndEnabled());
    // The rival leaves the stage first, so the next touch there is the player's alone.
    Away(Rival(2), -50);
    TouchObj(*player, "Course/Stage");
    // The win is recorded even though the Failed panel is already up.
    EXPECT_TRUE(gm->LevelCompleted);
    EXPECT_TRUE(AnimatorAt("Player/Model").GetBool("Dancing"));
}

TEST_F(TriggerRules, ARivalAtHerGateStretchesHerLegsAndMakesHerFirstGateTriggerSolid) {
    struct Case {
        int rival;
        const char* gate;
    } cases[] = {{1, "Course/Rival1Gate"}, {2, "Course/Rival2Gate"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gate);
        Open(kStartLevel);
        GameObject& rival = Rival(c.rival);
        // Turned away from zero so that the reset to identity can be seen.
        rival.transform().SetLocalRotation(Quat::Euler(0, 45, 0));
        TouchObj(rival, c.gate);
        EXPECT_EQ(rival.GetComponent<FullBodyBipedIK>()->IKPositionWeight, 1);
        EXPECT_LT(Quat::Angle(rival.transform().localRotation(), kIdentity), 0.01f);
        EXPECT_TRUE(rival.GetComponent<Animator>()->GetBool("Idle"));
        // With isTrigger off the box blocks bodies instead of reporting that they entered.
        EXPECT_FALSE(AnyObj(c.gate)->GetComponent<BoxCollider>()->isTrigger);
        EXPECT_TRUE(c.rival == 1 ? r1->FirstGateCleared : r2->FirstGateCleared);
        // The other rival's flag must stay clear, as each has a first gate of her own.
        EXPECT_FALSE(c.rival == 1 ? r2->FirstGateCleared : r1->FirstGateCleared);
    }
}

TEST_F(TriggerRules, TrgCountsAHeelAndOpensTheFirstGateAfterFourteen) {
    GameObject* heel = SpawnHeel();
    auto* rule = heel->GetComponent<Collision_Detect>();
    for (int i = 1; i <= 14; ++i) {
        ASSERT_TRUE(w.CallOperation(*rule, "TRG"));
        // TRG switches its heel off, so the same heel is switched on again to serve as the next
        // one.
        heel->SetActive(true);
    }
    EXPECT_EQ(gm->GatesCounter, 1) << "ShoeScale saw 12 at the 12th call";
    // The gate counts as unlocked from the 12th call, but the doors stay shut through the 14th and
    // open on the 15th. The ordinary pickup rule opens them on the 13th heel.
    EXPECT_FALSE(Gate1Open());
    EXPECT_EQ(Count("Gate Open"), 0);
    ASSERT_TRUE(w.CallOperation(*rule, "TRG"));
    EXPECT_EQ(Count("Gate Open"), 1);
    EXPECT_TRUE(Gate1Open());
    EXPECT_TRUE(AnyObj("Course/Gate1Trigger")->activeSelf());
    EXPECT_EQ(ReachRadius(), 1);
    EXPECT_FALSE(heel->activeSelf());
    EXPECT_EQ(gm->YellowCounter, 0) << "the reduced handler leaves the tally alone";

    // The heel is inactive at this point, and the operation still runs on it.
    ASSERT_TRUE(w.CallOperation(*rule, "TagChangeOnHit"));
    EXPECT_EQ(heel->tag, "Purple");
}
