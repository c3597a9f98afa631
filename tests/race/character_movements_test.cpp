// Joystick walking through the world loop: full speed whatever the deflection, facing, the
// "Speed" float, the start gate of the match, the orbit camera easing from the start framing
// to the play framing, and the lift while the race is taking a heel.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/animator.h"
#include "engine/engine.h"
#include "engine/scene/asset_library.h"
#include "race/character_movements.h"
#include "race/game_manager.h"
#include "shooter/app_constants.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/game_manager.h"

using namespace hs;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kWalkSpeed = 4;  // as in the fixture

// A character on wide flat ground, the match manager with its tuning, the orbit camera on the
// main camera and a joystick (tests/data/movecam/walker.json).
void LoadWalkerScene(World& w) {
    w.SetSceneSource(
        AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/movecam", "walker.json"));
    w.LoadSceneNow(0);
}

struct Walker : ::testing::Test {
    World w;
    GameManager* match = nullptr;
    CharacterMovements* walker = nullptr;
    Animator* model = nullptr;
    ARPGCameraController* orbit = nullptr;

    void SetUp() override {
        LoadWalkerScene(w);
        match = w.FindObjectOfType<GameManager>();
        walker = w.FindObjectOfType<CharacterMovements>();
        model = w.Find("Player/Model")->GetComponent<Animator>();
        orbit = w.FindObjectOfType<ARPGCameraController>();
        ASSERT_TRUE(match && walker && model && orbit);
    }
    void Start(GameModes mode = GameModes::TPS) {
        match->GameMode = mode;
        ASSERT_TRUE(w.CallOperation(*match, "StartAction"));
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Step(kDt);
    }
    Vector3 Position() const { return walker->transform().position(); }
    float Speed() const { return model->GetFloat("Speed"); }
};

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

TEST_F(Walker, WalksAtFullSpeedInTheJoysticksDirectionWhateverTheDeflection) {
    struct Case {
        Vector2 stick;
        Vector3 heading;
    } cases[] = {
        {{1, 0}, {1, 0, 0}},
        {{0.1f, 0}, {1, 0, 0}},
        {{0, 1}, {0, 0, 1}},
        {{-0.2f, -0.2f}, {-0.70710678f, 0, -0.70710678f}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << "," << c.stick.y);
        w.input().SetJoystick(c.stick);
        const Vector3 from = Position();
        Steps(30);
        const Vector3 walked = Position() - from;
        EXPECT_NEAR(glm::length(Flat(walked)), kWalkSpeed * 30 * kDt, 1e-3f);
        EXPECT_NEAR(glm::dot(Vec::Normalized(Flat(walked)), c.heading), 1, 1e-4f);
        EXPECT_NEAR(walked.y, 0, 1e-3f);
        EXPECT_NEAR(glm::dot(walker->transform().forward(), c.heading), 1, 1e-4f);
        EXPECT_EQ(Speed(), 1);
    }
}

TEST_F(Walker, ReleasedJoystickStopsAtOnceWithSpeedZero) {
    Start();
    w.input().SetJoystick({0, 1});
    Steps(10);
    ASSERT_EQ(Speed(), 1);
    w.input().SetJoystick({0, 0});
    w.Step(kDt);
    const Vector3 stoppedAt = Position();
    EXPECT_EQ(Speed(), 0);
    Steps(20);
    EXPECT_EQ(Position(), stoppedAt);
    EXPECT_EQ(Speed(), 0);
}

TEST_F(Walker, NothingMovesBeforeTheMatchStartsOrWhileMovingIsNotAllowed) {
    // First-person mode keeps time running before the start, so only the gate holds her; a
    // started third-person match runs time too, and the camera waits with her.
    struct Case {
        const char* what;
        GameModes mode;
        bool started;
        bool allowMove;
    } cases[] = {{"match not started", GameModes::FPS, false, true},
                 {"moving not allowed", GameModes::TPS, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World fresh;  // each case in its own scene
        LoadWalkerScene(fresh);
        auto* gm = fresh.FindObjectOfType<GameManager>();
        auto* cm = fresh.FindObjectOfType<CharacterMovements>();
        auto* cam = fresh.FindObjectOfType<ARPGCameraController>();
        gm->GameMode = c.mode;
        gm->gameStarted = c.started;
        cm->AllowMove = c.allowMove;
        const Vector3 from = cm->transform().position();
        fresh.input().SetJoystick({1, 0});
        for (int i = 0; i < 30; ++i) fresh.Step(kDt);
        EXPECT_GT(fresh.time.time, 0.4f);
        EXPECT_EQ(cm->transform().position(), from);
        EXPECT_EQ(fresh.Find("Player/Model")->GetComponent<Animator>()->GetFloat("Speed"), 0);
        EXPECT_EQ(cam->startingDistance, 10);
    }
}

TEST_F(Walker, CameraEasesFromTheStartFramingToThePlayFramingAfterTheFirstMove) {
    Start();
    w.Step(kDt);
    const AppConstants& k = *AppConstants::Instance;
    ASSERT_EQ(k.xAngleMin, 35);
    // Untouched: each frame closes the fraction dt of the gap to (DistanceMin, xAngleMax).
    float distance = Mathf::Lerp(10, k.DistanceMin, kDt);
    float angle = Mathf::Lerp(45, k.xAngleMax, kDt);
    EXPECT_FLOAT_EQ(orbit->startingDistance, distance);
    EXPECT_FLOAT_EQ(orbit->camXAngle, angle);
    for (int i = 0; i < 600; ++i) w.Step(kDt);
    EXPECT_NEAR(orbit->startingDistance, k.DistanceMin, 0.01f);
    EXPECT_NEAR(orbit->camXAngle, k.xAngleMax, 0.01f);
    // The camera eases before she steers, so the frame of the first touch still eases to the
    // start framing; from the next frame on it eases to (DistanceMax, xAngleMin), released or not.
    w.input().SetJoystick({0.3f, 0});
    distance = orbit->startingDistance;
    angle = orbit->camXAngle;
    w.Step(kDt);
    EXPECT_FLOAT_EQ(orbit->startingDistance, Mathf::Lerp(distance, k.DistanceMin, kDt));
    EXPECT_FLOAT_EQ(orbit->camXAngle, Mathf::Lerp(angle, k.xAngleMax, kDt));
    distance = orbit->startingDistance;
    angle = orbit->camXAngle;
    w.Step(kDt);
    EXPECT_FLOAT_EQ(orbit->startingDistance, Mathf::Lerp(distance, k.DistanceMax, kDt));
    EXPECT_FLOAT_EQ(orbit->camXAngle, Mathf::Lerp(angle, k.xAngleMin, kDt));
    w.input().SetJoystick({0, 0});
    for (int i = 0; i < 600; ++i) w.Step(kDt);
    EXPECT_NEAR(orbit->startingDistance, k.DistanceMax, 0.01f);
    EXPECT_NEAR(orbit->camXAngle, k.xAngleMin, 0.01f);
}

TEST_F(Walker, FirstPersonModeLeavesTheCameraAlone) {
    Start(GameModes::FPS);
    w.input().SetJoystick({1, 0});
    Steps(60);
    EXPECT_GT(Position().x, 3);
    EXPECT_EQ(orbit->startingDistance, 10);
    EXPECT_EQ(orbit->camXAngle, 45);
}

TEST_F(Walker, FPMovementWalksAlongForwardAndTurnsByTurnSpeed) {
    Start(GameModes::FPS);
    w.Step(kDt);  // a frame, so the frame time is set
    w.input().SetAxis("Vertical", 0.5f);
    w.input().SetAxis("Horizontal", -0.3f);
    const Vector3 from = Position();
    ASSERT_TRUE(w.CallOperation(*walker, "FPMovement"));
    const Vector3 walked = Position() - from;
    EXPECT_NEAR(walked.z, 0.5f * kWalkSpeed * kDt, 1e-5f);
    EXPECT_NEAR(walked.x, 0, 1e-6f);
    EXPECT_NEAR(walker->transform().eulerAngles().y, 360 - 90, 1e-3f);  // TurnSpeed 90, to the left
    EXPECT_FLOAT_EQ(Speed(), 0.5f);
}

TEST_F(Walker, LiftedWhileTheRaceIsTakingAHeelButOnlyWhenSteering) {
    // A race level state holder, switched off so that only its flag plays a part here.
    auto* race = w.CreateGameObject("Race")->AddComponent<Game_Manager>();
    race->SetEnabled(false);
    Game_Manager::instance = race;
    race->ShoesPickedUp = true;
    Start();
    w.Step(kDt);  // untouched: no lift
    EXPECT_NEAR(Position().y, 1.05f, 1e-4f);
    w.input().SetJoystick({1, 0});
    w.Step(kDt);
    EXPECT_NEAR(Position().y, 1.05f + 3 * kWalkSpeed * kDt, 1e-4f);
    EXPECT_NEAR(Position().x, kWalkSpeed * kDt, 1e-4f);
    race->ShoesPickedUp = false;
    w.Step(kDt);
    EXPECT_NEAR(Position().y, 1.05f + 3 * kWalkSpeed * kDt, 1e-4f);
}
