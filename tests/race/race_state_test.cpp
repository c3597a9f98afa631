// The race level state holder through the world loop: its start (outcome flags, the ":Start"
// event, the singleton), the gate doors, the level operations the panels bind by name, the
// camera zoom readout, the steering switches and the heel lift it reports to the steering.
#include <gtest/gtest.h>

#include "app/level_manager.h"
#include "app/userprefs.h"
#include "race_rules_fixture.h"
#include "shooter/cameras/arpg_camera_controller.h"

using namespace race_test;

namespace {

using RaceState = RaceRules;

bool Swung(Animator& door, const char* parameter) {
    return door.GetBool(parameter);
}

}  // namespace

TEST_F(RaceState, StartRearmsTheOutcomeSendsStartAndKeepsTheFirstHolder) {
    // The fixture presets FirstGateClear; a level always starts with it clear.
    EXPECT_FALSE(gm->FirstGateClear);
    EXPECT_EQ(events, std::vector<std::string>{"Gameplay:Level:2:Start"});

    Userprefs::isGameEnd = Userprefs::isWin = true;
    w.CreateGameObject("Second")->AddComponent<Game_Manager>();
    w.Step(kFrame);
    EXPECT_FALSE(Userprefs::isGameEnd);
    EXPECT_FALSE(Userprefs::isWin);
    EXPECT_EQ(events.back(), "Gameplay:Level:2:Start");
    EXPECT_EQ(Game_Manager::instance.get(), gm) << "a second holder does not take over";

    // Once the first one is gone, the next to start claims the place.
    w.Destroy(&gm->gameObject());
    w.Step(kFrame);
    auto* next = w.CreateGameObject("Third")->AddComponent<Game_Manager>();
    w.Step(kFrame);
    EXPECT_EQ(Game_Manager::instance.get(), next);
}

TEST_F(RaceState, RemoveGateOpensOnlyTheDoorsOfTheCountedGate) {
    struct Case {
        int gates;
        int positionIndex;  // expected; the slide driver starts at 0
        int openPair;       // -1: none
    } cases[] = {{0, 0, -1}, {1, 1, 0}, {2, 2, 1}, {3, 3, 2}, {4, 0, -1}};
    const char* doors[] = {"Course/Doors/Door1", "Course/Doors/Door2", "Course/Doors/Door3",
                           "Course/Doors/Door4", "Course/Doors/Door5", "Course/Doors/Door6"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "GatesCounter " << c.gates);
        Open(kStartLevel);
        events.clear();
        gm->GatesCounter = c.gates;
        ASSERT_TRUE(w.CallOperation(*gm, "RemoveGate"));
        EXPECT_EQ(pa->PositionIndex, c.positionIndex);
        for (int d = 0; d < 6; ++d) {
            const bool inPair = d / 2 == c.openPair;
            // The left door of a pair swings with "Gate2Open", the right one with "GateOpen".
            EXPECT_EQ(Swung(AnimatorAt(doors[d]), "Gate2Open"), inPair && d % 2 == 0) << doors[d];
            EXPECT_EQ(Swung(AnimatorAt(doors[d]), "GateOpen"), inPair && d % 2 == 1) << doors[d];
        }
    }
}

TEST_F(RaceState, NextLevelStoresAndOpensTheNextIndexAndWrapsAfterTheLast) {
    struct Case {
        int from, to;
    } cases[] = {{4, 5}, {kLevelCount - 1, kFirstLevelIndex}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from);
        Open(c.from);
        events.clear();
        ASSERT_TRUE(w.CallOperation(*gm, "NextLevel"));
        EXPECT_EQ(gm->CurrentScene, c.from);
        EXPECT_EQ(w.services.prefs->GetInt(kLevelNumberKey, -1), c.to);
        FollowLoad();
        EXPECT_EQ(w.GetActiveScene().buildIndex, c.to);
        EXPECT_EQ(events,
                  std::vector<std::string>{"Gameplay:Level:" + std::to_string(c.to) + ":Start"});
    }
}

TEST_F(RaceState, ResetLevelReloadsTheSameLevelFromTheScenesValues) {
    Game_Manager* before = gm;
    gm->ShoesCounter = 7;
    gm->YellowCounter = 9;
    gm->GateValue = 70;
    gm->LevelCompleted = true;
    Userprefs::isGameEnd = true;
    AnyObj("Canvas/InPlay")->SetActive(false);
    events.clear();

    ASSERT_TRUE(w.CallOperation(*gm, "ResetLevel"));
    EXPECT_TRUE(AnyObj("Canvas/InPlay")->activeSelf());
    FollowLoad();

    EXPECT_NE(gm, before);
    EXPECT_EQ(w.GetActiveScene().buildIndex, kStartLevel);
    EXPECT_EQ(gm->ShoesCounter, 0);
    EXPECT_EQ(gm->YellowCounter, 0);
    EXPECT_EQ(gm->GateValue, 0);
    EXPECT_FALSE(gm->LevelCompleted);
    EXPECT_FALSE(Userprefs::isGameEnd);
    EXPECT_FALSE(w.services.prefs->HasKey(kLevelNumberKey));
    EXPECT_EQ(events, std::vector<std::string>{"Gameplay:Level:2:Start"});
}

TEST_F(RaceState, CameraZoomStepsShowTheNewTargetHeight) {
    struct Case {
        float from;
        std::vector<const char*> ops;
        float height;
        const char* shown;
    } cases[] = {
        {14, {"CameraZoomOut", "CameraZoomOut"}, 16, "16"},
        {15.5f, {"CameraZoomIN"}, 14.5f, "14.5"},
        {14, {"CameraZoomOut", "CameraZoomIN", "CameraZoomIN"}, 13, "13"},
    };
    ARPGCameraController* orbit = ARPGCameraController::instance.get();
    ASSERT_NE(orbit, nullptr);
    for (const Case& c : cases) {
        orbit->targetHeight = c.from;
        for (const char* op : c.ops) ASSERT_TRUE(w.CallOperation(*gm, op));
        EXPECT_EQ(orbit->targetHeight, c.height);
        EXPECT_EQ(Label("Canvas/InPlay/CamHeight").text, c.shown);
    }
}

TEST_F(RaceState, MovementSwitchesTurnThePlayersSteeringOffAndOn) {
    ASSERT_TRUE(w.CallOperation(*gm, "DisableMovement"));
    EXPECT_FALSE(cm->enabled());
    ASSERT_TRUE(w.CallOperation(*gm, "EnableMovement"));
    EXPECT_TRUE(cm->enabled());
}

// While a heel is being taken the steering lifts the player by three times her walking speed,
// on top of the walk; without input, or without the flag, there is no lift.
TEST_F(RaceState, TakingAHeelLiftsTheWalkingPlayer) {
    struct Case {
        bool pickedUp;
        Vector2 stick;
        float rise;  // per frame, in units of WalkSpeed x a sixtieth of a second
    } cases[] = {{true, {1, 0}, 3}, {true, {0, 0}, 0}, {false, {1, 0}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "picked up " << c.pickedUp << ", stick " << c.stick.x);
        w.input().SetJoystick(c.stick);
        gm->ShoesPickedUp = c.pickedUp;
        const float y = player->transform().position().y;
        w.Step(kFrame);
        EXPECT_NEAR(player->transform().position().y - y, c.rise * cm->WalkSpeed / 60.0f, 1e-4f);
    }
}

// The flag is up from the heel's contact until the next frame, two frames at any frame rate;
// each of them lifts her by a sixtieth of a second's climb, so a heel lifts her just as high on
// a phone dropping to 15 frames a second as on a 120 Hz screen.
TEST_F(RaceState, ATakenHeelLiftsHerByTheSameHeightAtAnyFrameRate) {
    const float expected = 2 * 3 * cm->WalkSpeed / 60.0f;
    for (float dt : {1 / 15.f, 1 / 30.f, 1 / 60.f, 1 / 120.f}) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        GameObject* heel = SpawnHeel();
        w.Step(dt);  // the copy signs in with the physics world
        player->transform().SetPosition(heel->transform().position());
        w.input().SetJoystick({1, 0});
        const float before = player->transform().position().y;
        int frames = 0;
        while (!gm->ShoesPickedUp && frames < 10) w.Step(dt), ++frames;
        ASSERT_TRUE(gm->ShoesPickedUp) << "no contact with the heel";
        for (int i = 0; i < 3; ++i) w.Step(dt);
        EXPECT_FALSE(gm->ShoesPickedUp);
        EXPECT_NEAR(player->transform().position().y - before, expected, 1e-3f);
        w.input().SetJoystick({0, 0});
        Away(*player);
    }
}
