// The player's slide and stage driver through the world loop (tests/data/race/slide/slide.json):
// the ride down a slide with its heel grinding, body lowering and sparks, the hand-back of
// steering, the finish trigger with its single ":Complete" and the walk to the stage, and the
// camera lowering after the win.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/userprefs.h"
#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/engine.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/scene/asset_library.h"
#include "race/character_movements.h"
#include "race/game_manager.h"
#include "race/player_ai_controller.h"
#include "race/shoes_controller.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;

namespace {

// Ten frames a second: with a slide speed of 0.5 the progress grows by 0.05 a frame and
// its milestones (0.7, 0.75, 0.9) fall on frame boundaries.
constexpr float kDt = 0.1f;
constexpr int kLevel = 3;

std::string SlideDir() {
    return std::string(HS_TEST_DATA) + "/race/slide";
}

// A build whose every level opens the slide scene, so events carry a real level index.
class SlideBuild : public SceneSource {
  public:
    SlideBuild() : lib_(AssetLibrary::SingleScene(SlideDir(), "slide.json")) {}
    int SceneCount() const override { return 5; }
    std::string SceneName(int i) const override { return "level_" + std::to_string(i); }
    std::vector<GameObject*> Load(World& w, int) override { return lib_->Load(w, 0); }

  private:
    std::shared_ptr<AssetLibrary> lib_;
};

Vector3 Lerp(const Vector3& a, const Vector3& b, float s) {
    return a + (b - a) * s;
}

struct SlideDriver : ::testing::Test {
    World w;
    std::vector<std::string> events, errors;
    PlayerAI_Controller* pa = nullptr;
    Shoes_Controller* sc = nullptr;
    CharacterMovements* cm = nullptr;
    Game_Manager* gm = nullptr;
    ARPGCameraController* orbit = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        w.services.analytics->Initialize();
        w.services.analytics->onEvent = [this](const std::string& id) { events.push_back(id); };
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Error) errors.push_back(text);
        });
        w.SetSceneSource(std::make_shared<SlideBuild>());
        w.LoadSceneNow(kLevel);
        w.Step(kDt);  // every start, then a frame that records the heels before any slide
        pa = PlayerAI_Controller::instance.get();
        sc = Shoes_Controller::instance.get();
        cm = CharacterMovements::Instance.get();
        gm = Game_Manager::instance.get();
        orbit = w.FindObjectOfType<ARPGCameraController>();
        player = w.Find("Player");
        ASSERT_TRUE(pa && sc && cm && gm && orbit && player);
    }

    // What the gate rule and the gate unlock do when she walks into gate `index`: the slide
    // behind it is chosen, the driver takes over and steering stops.
    void EnterGate(int index) {
        pa->PositionIndex = index;
        pa->GateOpend = true;
        cm->AllowMove = false;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Step(kDt);
    }
    GameObject& Any(const std::string& path) {
        for (auto& o : w.objects())
            if (o && o->Path() == path) return *o;
        throw std::runtime_error("no object " + path);
    }
    Vector3 At(const std::string& path) { return Any(path).transform().position(); }
    bool Shown(const std::string& path) { return Any(path).activeSelf(); }
    Transform& Shoe(int i) {
        return Any(i == 1 ? "Player/Model/Shoe1" : "Player/Model/Shoe2").transform();
    }
    float Lift() const { return sc->agent->baseOffset; }
    int Count(const std::string& id) const {
        return static_cast<int>(std::count(events.begin(), events.end(), id));
    }
};

}  // namespace

TEST_F(SlideDriver, HalfSpeedLinearSlideLastsOnePointEightSecondsAndEndsNinetyPercentDown) {
    const Vector3 start = At("Course/Slide1/Start"), end = At("Course/Slide1/End");
    EnterGate(1);
    for (int frame = 1; frame <= 20; ++frame) {
        w.Step(kDt);
        SCOPED_TRACE(testing::Message() << "after " << frame * kDt << " s");
        const bool sliding = frame < 18;
        EXPECT_EQ(pa->GateOpend, sliding);
        EXPECT_EQ(cm->AllowMove, !sliding);  // steering comes back in the frame the slide ends
        EXPECT_EQ(Shown("Sparks/Spark1"), frame < 14);  // hidden from 1.4 s on
        EXPECT_EQ(Shown("Sparks/Spark2"), frame < 14);
        ExpectNear(player->transform().position(),
                   Lerp(start, end, 0.05f * static_cast<float>(std::min(frame, 18))));
    }
    ExpectNear(player->transform().position(), Lerp(start, end, 0.9f));
    // Her legs are released, her body's agent is back on, and behind gate 1 sparks 3 and 4
    // are hidden as well.
    EXPECT_EQ(sc->ik->IKPositionWeight, 0);
    EXPECT_TRUE(sc->Pa->GetComponent<NavMeshAgent>()->enabled());
    EXPECT_FALSE(Shown("Sparks/Spark3"));
    EXPECT_FALSE(Shown("Sparks/Spark4"));
}

TEST_F(SlideDriver, HeelsAreGroundAheadOfTheBody) {
    // Scene: shoe heights 0.6, lift 1.6; the linear curve; progress 0.05 a frame.
    const Vector3 shoe1 = Shoe(1).localScale(), shoe2 = Shoe(2).localScale();
    EnterGate(1);
    Steps(10);  // progress 0.5: the heels are three quarters ground, the lift half way down
    EXPECT_NEAR(Shoe(1).localScale().y, 0.6f + (0.002f - 0.6f) * 0.75f, 1e-5f);
    EXPECT_NEAR(Lift(), 1.6f + (0.2f - 1.6f) * 0.5f, 1e-5f);
    Steps(5);  // progress 0.75: flat shoes, the lift three quarters of its way down to 0.2
    EXPECT_NEAR(Shoe(1).localScale().y, 0.002f, 1e-6f);
    EXPECT_NEAR(Shoe(2).localScale().y, 0.002f, 1e-6f);
    EXPECT_NEAR(Lift(), 1.6f + (0.2f - 1.6f) * 0.75f, 1e-5f);
    // Only the heel height changes, never the shoes' width and length.
    EXPECT_EQ(Shoe(1).localScale().x, shoe1.x);
    EXPECT_EQ(Shoe(1).localScale().z, shoe1.z);
    EXPECT_EQ(Shoe(2).localScale().x, shoe2.x);
    EXPECT_EQ(Shoe(2).localScale().z, shoe2.z);
}

TEST_F(SlideDriver, HeelsEndFlatAndTheLiftAtPointTwoWhateverHowTallTheyWere) {
    struct Case {
        float heel, lift, speed;
        int frames;
    } cases[] = {
        // A curve that reaches its end at 0.8 of the slide, ridden frame by frame...
        {0.1f, 0.0f, 0.5f, 18},
        {0.85f, 1.95f, 0.5f, 18},
        {3.0f, 6.0f, 0.5f, 18},
        // ...and a slide over within its first frame.
        {0.85f, 1.95f, 20.0f, 1},
        {3.0f, 6.0f, 20.0f, 1},
    };
    pa->movementCurve = AnimationCurve{{{0, 0, 1.25f, 1.25f}, {0.8f, 1, 0, 0}, {1, 1, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "heel " << c.heel << ", lift " << c.lift << ", speed " << c.speed);
        for (int i : {1, 2}) {
            Vector3 s = Shoe(i).localScale();
            Shoe(i).SetLocalScale({s.x, c.heel, s.z});
        }
        sc->agent->baseOffset = c.lift;
        const Vector3 shoe1 = Shoe(1).localScale(), shoe2 = Shoe(2).localScale();
        w.Step(kDt);  // the frame before the slide records where it starts from
        pa->Speed = c.speed;
        EnterGate(1);
        Steps(c.frames);
        EXPECT_FALSE(pa->GateOpend);
        EXPECT_NEAR(Shoe(1).localScale().y, 0.002f, 1e-6f);
        EXPECT_NEAR(Shoe(2).localScale().y, 0.002f, 1e-6f);
        EXPECT_NEAR(Lift(), 0.2f, 1e-5f);
        EXPECT_EQ(Shoe(1).localScale().x, shoe1.x);
        EXPECT_EQ(Shoe(1).localScale().z, shoe1.z);
        EXPECT_EQ(Shoe(2).localScale().x, shoe2.x);
        EXPECT_EQ(Shoe(2).localScale().z, shoe2.z);
    }
}

TEST_F(SlideDriver, EachGateRidesItsOwnSlideWithItsOwnSparkPaths) {
    // Sparks 3 and 4 go out only behind gate 1; the later slides leave them be.
    for (int slide : {3, 2, 1}) {
        SCOPED_TRACE(testing::Message() << "slide " << slide);
        const std::string dir = "Course/Slide" + std::to_string(slide) + "/";
        EnterGate(slide);
        Steps(5);  // progress 0.25; the sparks run 1.12 times as far along their rails
        ExpectNear(player->transform().position(), Lerp(At(dir + "Start"), At(dir + "End"), 0.25f));
        ExpectNear(At("Sparks/Spark1"), Lerp(At(dir + "Rail1Start"), At(dir + "Rail1End"), 0.28f));
        ExpectNear(At("Sparks/Spark2"), Lerp(At(dir + "Rail2Start"), At(dir + "Rail2End"), 0.28f));
        Steps(13);
        EXPECT_FALSE(pa->GateOpend);
        EXPECT_EQ(Shown("Sparks/Spark3"), slide != 1);
        EXPECT_EQ(Shown("Sparks/Spark4"), slide != 1);
        w.Step(kDt);  // back on the platform before the next gate
    }
}

TEST_F(SlideDriver, ASlideTheLevelLacksLeavesHerInPlaceSaysSoOnceAndStillGivesSteeringBack) {
    for (int missing : {0, 7}) {  // element 0 has no points; there is no element 7
        SCOPED_TRACE(testing::Message() << "slide " << missing);
        errors.clear();
        const Vector3 before = player->transform().position();
        EnterGate(missing);
        Steps(18);
        ExpectNear(player->transform().position(), before, 0);
        EXPECT_FALSE(pa->GateOpend);
        EXPECT_TRUE(cm->AllowMove);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("slideTargets has no slide " + std::to_string(missing)),
                  std::string::npos)
            << errors[0];
    }
}

TEST_F(SlideDriver, FinishTriggerTwiceSendsCompleteOnceAndWalksHerToTheStage) {
    const Vector3 trigger = At("Course/FinalTrigger");
    const Vector3 stage = At("Course/StageSpot");
    const std::string complete = "Gameplay:Level:" + std::to_string(kLevel) + ":Complete";
    sc->agent->SetEnabled(true);

    player->transform().SetPosition(trigger);
    w.Step(kDt);
    EXPECT_EQ(Count(complete), 1);
    EXPECT_TRUE(Userprefs::isGameEnd);
    EXPECT_TRUE(Userprefs::isWin);
    EXPECT_TRUE(pa->MoveToStage);
    EXPECT_FALSE(sc->agent->enabled());
    EXPECT_FALSE(cm->enabled());
    EXPECT_EQ(cm->_cont->GetFloat("Speed"), 1);
    // Straight at the stage at 15 units a second (this frame's step included).
    EXPECT_NEAR(Vec::Distance(player->transform().position(), trigger), 15 * kDt, 1e-4f);

    // Out of the trigger and back in: the contact runs again, the event does not.
    pa->MoveToStage = false;
    player->transform().SetPosition(trigger + Vector3(0, 0, 30));
    Steps(2);
    player->transform().SetPosition(trigger);
    w.Step(kDt);
    EXPECT_TRUE(pa->MoveToStage);
    EXPECT_EQ(Count(complete), 1);

    Steps(45);  // 60 units from the trigger to the stage: 4 s; then she stays there
    EXPECT_EQ(player->transform().position(), stage);
}

TEST_F(SlideDriver, FinishAfterARivalDecidedTheRunSendsNothingButStillWalksToTheStage) {
    Userprefs::isGameEnd = true;  // a rival began her final approach first
    Userprefs::isWin = false;
    player->transform().SetPosition(At("Course/FinalTrigger"));
    w.Step(kDt);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.ends_with(":Complete"); }),
              0);
    EXPECT_FALSE(Userprefs::isWin);
    EXPECT_TRUE(pa->MoveToStage);
    Steps(45);
    EXPECT_EQ(player->transform().position(), At("Course/StageSpot"));
}

TEST_F(SlideDriver, CameraSinksFromFifteenToOneWithinASecondOfTheWin) {
    orbit->targetHeight = 14;
    Steps(3);
    EXPECT_EQ(orbit->targetHeight, 14);  // left alone before the win
    gm->LevelCompleted = true;           // she reached the stage
    Steps(5);
    EXPECT_NEAR(orbit->targetHeight, 8, 1e-4f);
    Steps(5);
    EXPECT_EQ(orbit->targetHeight, 1);
    orbit->targetHeight = 6;  // held there: rewritten every frame
    Steps(1);
    EXPECT_EQ(orbit->targetHeight, 1);
}

TEST(SlideTargetsField, AMisspeltSlideFieldNamesTheFileAndThePlace) {
    World w;
    w.SetSceneSource(AssetLibrary::SingleScene(SlideDir(), "bad_slide_field.json"));
    try {
        w.LoadSceneNow(0);
        FAIL() << "loaded a slide with an unknown field";
    } catch (const SceneError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "bad_slide_field.json: /objects/1/components/PlayerAI_Controller/"
                      "slideTargets/0/endPiont: unknown slide field \"endPiont\""),
                  std::string::npos)
            << e.what();
    }
}
