// The match manager through the frame loop, on the fixture build tps (0), fps (1),
// no_player (2): frozen time before the start, the camera readout and tuning buttons,
// restart and mode switch, the free-soldier stream, rewards and end panels.
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "shooter/app_constants.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/game_manager.h"

using namespace hs;

namespace {

constexpr float kFrame = 1.0f / 60;
// The values are build indices, passed to LoadSceneNow and compared with the active scene's
// buildIndex, so their order must match the fixture build.
enum Scene { kTps = 0, kFps = 1, kNoPlayer = 2 };

struct Match : ::testing::Test {
    World w;
    // These plain pointers refer to the scene opened last. A load destroys the old manager, so
    // after one they must be fetched again through Open.
    GameManager* gm = nullptr;
    ARPGCameraController* orbit = nullptr;
    AppConstants* tuning = nullptr;

    void SetUp() override {
        w.SetSceneSource(AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/match"));
    }
    // Loads a scene and runs its first frame (every start step).
    void Open(int index) {
        w.LoadSceneNow(index);
        w.Step(kFrame);
        gm = GameManager::Instance.get();
        tuning = AppConstants::Instance.get();
        orbit = w.Find("Main Camera")->GetComponent<ARPGCameraController>();
        // A failed assert returns from Open only; the calling test carries on.
        ASSERT_TRUE(gm && tuning && orbit);
    }
    // Looks for a canvas button of that name first and otherwise calls the manager's operation by
    // name, so one helper drives both routes. A name that is neither fails at the assert.
    void Press(const std::string& buttonOrOp) {
        if (GameObject* b = w.Find("Canvas/" + buttonOrOp))
            b->GetComponent<Button>()->Press();
        else
            ASSERT_TRUE(w.CallOperation(*gm, buttonOrOp));
    }
    // Looked up afresh on each call, so it follows the current scene. The reference points into
    // the Text component and must not be kept across a load.
    const std::string& Readout() { return w.Find("Canvas/CamsOffset")->GetComponent<Text>()->text; }
    std::vector<GameObject*> Tagged(const char* tag) {
        std::vector<GameObject*> out;
        w.FindGameObjectsWithTag(tag, out);
        return out;
    }
    // Steps frames until `seconds` of game time have passed since the world began.
    void RunUntilGameTime(double seconds, float dt = kFrame) {
        while (w.time.timeD < seconds) w.Step(dt);
    }
};

}  // namespace

// Before the start the manager forces the time scale to 0 on each frame. Afterwards 1 is a floor:
// 0.25 is lifted to 1, while 2 stays.
TEST_F(Match, ThirdPersonTimeStaysFrozenUntilStartThenNothingSlowsIt) {
    Open(kTps);
    EXPECT_EQ(gm->_cf.get(), orbit);
    EXPECT_EQ(w.time.timeScale, 0);
    const double frozenAt = w.time.timeD;
    for (int i = 0; i < 30; ++i) w.Step(kFrame);
    EXPECT_EQ(w.time.timeD, frozenAt);
    w.time.timeScale = 1;  // something else raising it is undone on the next frame
    w.Step(kFrame);
    EXPECT_EQ(w.time.timeScale, 0);
    EXPECT_FALSE(orbit->enabled());

    Press("StartButton");
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_EQ(w.time.timeScale, 1);
    EXPECT_TRUE(orbit->enabled());

    w.time.timeScale = 0.25f;
    w.Step(kFrame);
    EXPECT_EQ(w.time.timeScale, 1);
    w.time.timeScale = 2;  // faster is allowed
    w.Step(kFrame);
    EXPECT_EQ(w.time.timeScale, 2);
}

// First-person mode applies the floor of 1 without waiting for the start, so the 0.5 set before
// each step is back at 1 after it.
TEST_F(Match, FirstPersonTimeRunsBeforeStartAndTheReadoutKeepsItsSceneText) {
    Open(kFps);
    EXPECT_EQ(gm->GameMode, GameModes::FPS);  // written by name in the scene
    const long long fixedBefore = w.time.fixedStepCount;
    for (int i = 0; i < 60; ++i) {
        w.time.timeScale = 0.5f;
        w.Step(kFrame);
        EXPECT_EQ(w.time.timeScale, 1);
    }
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_EQ(Readout(), "camera framing");
    // One count per fixed physics step since the scene started.
    EXPECT_GT(w.time.fixedStepCount, fixedBefore);
    // The totals can match because the scene is loaded before the world's first step, so neither
    // counter has a head start.
    EXPECT_EQ(gm->FrameCount, w.time.fixedStepCount);
}

// A tie goes to the even neighbour, so 46.5 shows as 46 and 47.5 as 48. A distance of -0.4 has to
// print as 0 without a minus sign. Height keeps its fraction, as in -1.25.
TEST_F(Match, TheReadoutRoundsHalvesToEvenAndShowsTheHeightAsItIs) {
    Open(kTps);
    EXPECT_EQ(Readout(), "Distance : 46 , X Angle : 35 , Height : 2.5");
    struct Case {
        float distance, angle, height;
        const char* text;
    };
    const Case cases[] = {
        {46.5f, 34.5f, 1, "Distance : 46 , X Angle : 34 , Height : 1"},
        {47.5f, 35.4f, 0.1f, "Distance : 48 , X Angle : 35 , Height : 0.1"},
        {-0.4f, 0.6f, -1.25f, "Distance : 0 , X Angle : 1 , Height : -1.25"},
        {10.49f, 89.51f, 16, "Distance : 10 , X Angle : 90 , Height : 16"},
    };
    for (const Case& c : cases) {
        orbit->startingDistance = c.distance;
        orbit->camXAngle = c.angle;
        orbit->targetHeight = c.height;
        // The text is rewritten during a frame, so new camera values show only after a step.
        w.Step(kFrame);
        EXPECT_EQ(Readout(), c.text);
    }
}

// A distance press moves DistanceMin by one, sets DistanceMax ten above it and gives the minimum
// to the camera: 45.6 becomes 46.6 with 56.6, and the camera goes from 45.5 to 46.6. A pitch press
// moves xAngleMax instead, sets xAngleMin ten below and gives the camera the maximum: 46 becomes
// 47 with 37. Height has no tuning pair and changes by one on the camera itself.
TEST_F(Match, TuningButtonsMoveTheFramingPairsTenApartAndSetTheCamera) {
    struct Case {
        const char* op;
        float distanceMin, distanceMax, angleMax, angleMin;  // tuning after the press
        float camDistance, camAngle, camHeight;              // the orbit camera after it
    };
    // The scene starts at 45.6 / 56.5 / 46 / 35 (pitch fixed on start), camera 45.5 / 35 / 2.5.
    const Case cases[] = {
        {"IncDistance", 46.6f, 56.6f, 46, 35, 46.6f, 35, 2.5f},
        {"DecDistance", 44.6f, 54.6f, 46, 35, 44.6f, 35, 2.5f},
        {"IncXAngle", 45.6f, 56.5f, 47, 37, 45.5f, 47, 2.5f},
        {"DecXAngle", 45.6f, 56.5f, 45, 35, 45.5f, 45, 2.5f},
        {"IncHeight", 45.6f, 56.5f, 46, 35, 45.5f, 35, 3.5f},
        {"DecHeight", 45.6f, 56.5f, 46, 35, 45.5f, 35, 1.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // Reloading restores the starting values, so each row is a single press from the same
        // state.
        Open(kTps);
        Press(c.op);
        EXPECT_NEAR(tuning->DistanceMin, c.distanceMin, 1e-4);
        EXPECT_NEAR(tuning->DistanceMax, c.distanceMax, 1e-4);
        EXPECT_FLOAT_EQ(tuning->xAngleMax, c.angleMax);
        EXPECT_FLOAT_EQ(tuning->xAngleMin, c.angleMin);
        EXPECT_NEAR(orbit->startingDistance, c.camDistance, 1e-4);
        EXPECT_FLOAT_EQ(orbit->camXAngle, c.camAngle);
        EXPECT_FLOAT_EQ(orbit->targetHeight, c.camHeight);
    }
    // Nothing is clamped: presses keep adding up.
    Open(kTps);
    for (int i = 0; i < 60; ++i) Press("DecXAngle");
    // Sixty presses take the maximum from 46 down to -14, and the minimum follows ten below it.
    EXPECT_FLOAT_EQ(orbit->camXAngle, -14);
    EXPECT_FLOAT_EQ(tuning->xAngleMin, -24);
}

TEST_F(Match, RestartAndOtherModeFreezeTimeAndLoadTheSceneOrTheNextWrappingToTheFirst) {
    struct Case {
        int from;
        const char* op;
        int to;
    };
    const Case cases[] = {
        {kTps, "Restart", kTps},        {kFps, "Restart", kFps},        {kTps, "OtherMode", kFps},
        {kFps, "OtherMode", kNoPlayer}, {kNoPlayer, "OtherMode", kTps},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " from " + std::to_string(c.from));
        Open(c.from);
        Press("StartAction");
        // A Ref turns false once its object is destroyed, which shows that even a restart into the
        // same index replaces the manager. The raw gm could not tell.
        Ref<GameManager> old = gm;
        Press(c.op);
        // Time is already frozen when the press returns, though the old scene stays until the end
        // of the next frame.
        EXPECT_EQ(w.time.timeScale, 0);
        w.Step(kFrame);  // the load happens at the end of the frame
        EXPECT_EQ(w.GetActiveScene().buildIndex, c.to);
        EXPECT_FALSE(old);
        ASSERT_TRUE(GameManager::Instance);
        EXPECT_FALSE(GameManager::Instance->gameStarted);  // a fresh match
        EXPECT_EQ(w.time.timeScale, 0);                    // until the new manager runs
        // The new manager now applies its own mode's rule: 1 in first person, 0 otherwise until
        // the start.
        w.Step(kFrame);
        EXPECT_EQ(w.time.timeScale, c.to == kFps ? 1 : 0);
    }
}

TEST_F(Match, FreeSoldiersArriveAtOnceThenEveryThreeAndAHalfSecondsOfGameTime) {
    Open(kTps);
    ASSERT_EQ(Tagged("Allie").size(), 1u);  // the first one comes with the start
    const double started = w.time.timeD;

    // Frozen before the start button: no further soldier, however long it waits.
    for (int i = 0; i < 600; ++i) w.Step(kFrame);
    EXPECT_EQ(Tagged("Allie").size(), 1u);

    // Has to come before RunUntilGameTime: with the scale held at 0, game time would not move and
    // that loop would never end.
    Press("StartAction");
    // The bounds lie 0.05 s, three frames, to either side of 3.5 and later of 7, which leaves room
    // for a soldier arriving on a frame boundary.
    RunUntilGameTime(started + 3.45);
    EXPECT_EQ(Tagged("Allie").size(), 1u);
    RunUntilGameTime(started + 3.55);
    EXPECT_EQ(Tagged("Allie").size(), 2u);
    RunUntilGameTime(started + 6.95);
    EXPECT_EQ(Tagged("Allie").size(), 2u);
    RunUntilGameTime(started + 7.05);
    EXPECT_EQ(Tagged("Allie").size(), 3u);

    // Cleared spawning ends the stream for good.
    gm->spawnAllowed = false;
    // Runs past the soldier due at 10.5 s while spawning is off. None arrives after it is allowed
    // again, so the stream has ended and not just paused.
    RunUntilGameTime(started + 11);
    gm->spawnAllowed = true;
    RunUntilGameTime(started + 30);
    EXPECT_EQ(Tagged("Allie").size(), 3u);
}

TEST_F(Match, NoFreeSoldiersArriveWithoutAPlayerSoldier) {
    Open(kNoPlayer);
    Press("StartAction");
    // Long enough for five intervals of 3.5 s, so a stream that was merely late would show up.
    RunUntilGameTime(20);
    EXPECT_TRUE(Tagged("Allie").empty());
}

TEST_F(Match, FreeSoldiersLieOnWholeSpotsOfTheArenaRectangleWithBothEndsReached) {
    Open(kFps);  // time runs from the start in first-person mode
    // At 0.25 s a step, each 3.5 s interval takes 14 frames. The large number of soldiers matters
    // because the exact ends are checked below: x alone has 118 whole values from -123 to -6, and
    // both ends must turn up.
    RunUntilGameTime(3.5 * 1200, 0.25f);
    std::vector<GameObject*> soldiers = Tagged("Allie");
    ASSERT_GE(soldiers.size(), 1200u);
    // Each start value lies far beyond the arena on the opposite side, so the first soldier
    // replaces all four.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (GameObject* s : soldiers) {
        const Vector3 p = s->transform().position();
        ASSERT_EQ(p.x, std::round(p.x));
        ASSERT_EQ(p.z, std::round(p.z));
        ASSERT_EQ(p.y, 1);
        ASSERT_EQ(s->transform().rotation(), kIdentity);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    }
    EXPECT_EQ(minX, -123);
    EXPECT_EQ(maxX, -6);
    EXPECT_EQ(minZ, -50);
    EXPECT_EQ(maxZ, 63);
}

TEST_F(Match, EachFallenEnemyLeavesOneRewardOfEachKindAtItsPlace) {
    // No soldier stream runs in the scene without a player, so the allies counted below come from
    // the direct calls alone.
    Open(kNoPlayer);
    GameObject* first = w.CreateGameObject("Enemy A");
    GameObject* second = w.CreateGameObject("Enemy B");
    first->transform().SetPosition({4, 7, -2});
    second->transform().SetPosition({-8, 0.5f, 9});

    gm->GenerateAllie(first->transform());
    // Each kind of reward keeps its own list of instance ids, and an id already listed yields
    // nothing. The first enemy can therefore still leave a pickable after its allie, while a
    // repeated report adds neither an object nor an id.
    gm->GenerateAllie(first->transform());  // a body that reports its death twice
    gm->GenerateAllie(second->transform());
    gm->GeneratePickable(first->transform());
    gm->GeneratePickable(first->transform());

    std::vector<GameObject*> allies = Tagged("Allie"), pickables = Tagged("Pickable");
    ASSERT_EQ(allies.size(), 2u);
    // Only x and z come from the enemy. An allie lies at height 1 whether the enemy was at 7 or
    // 0.5, and a pickable at 3.
    EXPECT_EQ(allies[0]->transform().position(), Vector3(4, 1, -2));
    EXPECT_EQ(allies[1]->transform().position(), Vector3(-8, 1, 9));
    EXPECT_EQ(allies[0]->transform().rotation(), kIdentity);
    ASSERT_EQ(pickables.size(), 1u);
    EXPECT_EQ(pickables[0]->transform().position(), Vector3(4, 3, -2));
    EXPECT_EQ(gm->ConvertedToAllieIds,
              (std::vector<int>{first->GetInstanceID(), second->GetInstanceID()}));
    EXPECT_EQ(gm->ConvertedToPickableIds, std::vector<int>{first->GetInstanceID()});
}

TEST_F(Match, EndPanelsAreShownAndNeverHidden) {
    Open(kTps);
    GameObject* victory = gm->GameOverPanel.get();
    GameObject* defeat = gm->GameEndPanel.get();
    ASSERT_TRUE(victory && defeat);
    gm->ShowUIPanels(true);
    EXPECT_TRUE(defeat->activeSelf());
    EXPECT_FALSE(victory->activeSelf());
    // The flag picks which panel to activate and leaves the other untouched, so after one call of
    // each kind both are active.
    gm->ShowUIPanels(false);
    EXPECT_TRUE(victory->activeSelf());
    EXPECT_TRUE(defeat->activeSelf());
}
