// Both rivals through the world loop. The first on a small course built in code: the route
// walk, heel growth and gate unlocks, the first slide with its stepped heel wear and its
// repeated delayed end, the hand-over between the second and third slides, and the final
// approach with its single ":Fail". The second on tests/data/race/rivals/rival2.json: her
// fixed heel step, the heels she drops on her second slide, her holder on the third and her
// endless final approach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/userprefs.h"
#include "engine/animation/animator.h"
#include "engine/animation/full_body_ik.h"
#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset_library.h"
#include "engine/ui/text.h"
#include "race/ai_controller.h"
#include "race/ai_controller2.h"
#include "race/game_manager.h"
#include "race/player_ai_controller.h"

using namespace hs;

namespace {

// An exact binary fraction, so delayed calls fall on frame boundaries.
constexpr float kDt = 0.125f;
// Must stay below the SceneCount() of 4 that EmptyBuild reports. It also ends up in the analytics
// ids the tests look for, such as "Gameplay:Level:2:Fail".
constexpr int kLevel = 2;
constexpr float kHeel = 0.05f;       // ShoesIncValue
constexpr float kShoeHeight = 0.5f;  // both shoes' local y-scale on start

// A build whose levels are empty: the test builds the course after the load, so the race
// sees a real build index.
class EmptyBuild : public SceneSource {
  public:
    int SceneCount() const override { return 4; }
    std::string SceneName(int i) const override { return "level_" + std::to_string(i); }
    std::vector<GameObject*> Load(World&, int) override { return {}; }
};

AnimatorParameter BoolParam(const char* name) {
    AnimatorParameter p;
    p.name = name;
    p.type = AnimatorParameterType::Bool;
    return p;
}

// The race state holder with the three gate labels, all shown.
Game_Manager* AddRaceWithLabels(World& w) {
    Game_Manager* race = w.CreateGameObject("Race")->AddComponent<Game_Manager>();
    race->GatePercent = w.CreateGameObject("GatePercent")->AddComponent<Text>();
    race->GatePercent2 = w.CreateGameObject("GatePercent2")->AddComponent<Text>();
    race->GatePercent3 = w.CreateGameObject("GatePercent3")->AddComponent<Text>();
    return race;
}

// The first rival on a course assembled in SetUp. SetUp takes no frame, so a test can still change
// thresholds or routes before her start code runs; most tests then call Step(kDt) once to get the
// start out of the way before they act.
struct Rival : ::testing::Test {
    World w;
    std::vector<std::string> events;
    GameObject* holder = nullptr;
    GameObject* body = nullptr;
    AI_Controller* ai = nullptr;
    NavMeshAgent* agent = nullptr;
    Animator* anim = nullptr;

    void SetUp() override {
        // These statics outlive the World, so a finished race in one test would otherwise leak
        // into the next one.
        Userprefs::isGameEnd = false;
        Userprefs::isWin = false;
        AI_Controller::instance = nullptr;
        w.services.analytics->Initialize();
        // Event ids are collected in sending order; Count() and the empty-list check read them
        // from here.
        w.services.analytics->onEvent = [this](const std::string& id) { events.push_back(id); };
        w.SetSceneSource(std::make_shared<EmptyBuild>());
        w.LoadSceneNow(kLevel);

        GameObject* ground = w.CreateGameObject("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0 where the course points
        // are. It spans x from -25 to 65 and z from -25 to 35, which takes in the slide starts at
        // 20, 40 and 60, the slide ends at z = 10 and the stage at z = -20.
        ground->transform().SetPosition({20, -0.5f, 5});
        ground->AddComponent<BoxCollider>()->size = {90, 1, 60};
        ground->AddComponent<NavigationStatic>();
        // The ground has to exist and be marked static before the bake, and the bake comes before
        // the agent is added, so she has a mesh to stand on.
        w.system<NavigationSystem>()->Rebake();

        holder = w.CreateGameObject("AI_Girl");
        body = w.CreateGameObject("Rival", &holder->transform());
        body->tag = "Ai_Girl";
        agent = body->AddComponent<NavMeshAgent>();
        agent->speed = 6;
        anim = body->AddComponent<Animator>();
        anim->parameters = {BoolParam("Idle"), BoolParam("Dancing"), BoolParam("Fell Down")};
        auto* ik = body->AddComponent<FullBodyBipedIK>();
        ai = body->AddComponent<AI_Controller>();
        ai->AI_Girl = holder;
        ai->ik_AI = ik;
        // The shoes hang under the body and their local y-scale is the heel height the tests
        // measure.
        ai->Shoe1 = Point("Shoe1", {0, 0, 0}, &body->transform());
        ai->Shoe2 = Point("Shoe2", {0, 0, 0}, &body->transform());
        ai->Shoe1->transform().SetLocalScale({0.1f, kShoeHeight, 0.1f});
        ai->Shoe2->transform().SetLocalScale({0.1f, kShoeHeight, 0.1f});
        // The gate parts come in pairs: the first gate uses parts 0 and 1, the second 2 and 3.
        // Every part declares both flags, although GateOpened() looks at one per part.
        for (int i = 0; i < 6; ++i) {
            GameObject* part = Point(("Gate" + std::to_string(i)).c_str(), {0, 0, 0});
            part->AddComponent<Animator>()->parameters = {BoolParam("Gate2Open"),
                                                          BoolParam("GateOpen")};
            ai->Gates.push_back(part);
        }
        for (int i = 0; i < 3; ++i) {
            GameObject* trigger = Point(("AIGate" + std::to_string(i)).c_str(), {0, 0, 0});
            // The triggers start inactive, so an active one proves that its gate was unlocked.
            trigger->SetActive(false);
            ai->TirggerGates.push_back(trigger);
        }
        // Slide starts 20 apart along x, each slide 10 long toward +z.
        for (int i = 0; i < 3; ++i) {
            const float x = 20.0f * static_cast<float>(i + 1);
            ai->StartSlide_AI.push_back(Point("Start", {x, 0, 0}));
            ai->TargetPositionsAI.push_back(Point("End", {x, 0, 10}));
        }
        ai->WiningPoint_AI = Point("Stage", {0, 0, -20});
        // Her own walking speed, used while the agent is off: 4 x 0.125 = 0.5 units a frame. The
        // agent's speed of 6 applies to the route walk.
        ai->Speed = 4;
        ai->ShoesIncValue = kHeel;
        // A gate opens on the heel after its threshold, so 5, 10 and 15 mean the 6th, 11th and
        // 16th heel; TakeHeels() shows why.
        ai->HeelsToCollect1 = 5;
        ai->HeelsToCollect2 = 10;
        ai->HeelsToCollect3 = 15;
        ai->NavMeshActiveTime1 = 1;
        ai->NavMeshActiveTime2 = 2;
        ai->FinalPosDistance = 1;
        // WayPoints is empty unless a test fills it, so these two route indices serve as markers:
        // 3 after the first unlock, 6 after the second.
        ai->SecondPlatIndex = 3;
        ai->ThirdPlatIndex = 6;
    }

    GameObject* Point(const char* name, Vector3 at, Transform* parent = nullptr) {
        GameObject* go = w.CreateGameObject(name, parent);
        go->transform().SetPosition(at);
        return go;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) w.Step(kDt);
    }
    // What the pickup rule does for each heel she touches: grow first, count afterwards.
    void TakeHeels(int n) {
        for (int i = 0; i < n; ++i) {
            // The unlock check sees the count from before this heel. With a threshold of 5, calls
            // one to five see 0 to 4 and the sixth sees 5, which opens the gate. Swapping the two
            // lines would open gates one heel early.
            ai->ShowScaleAI();
            ++ai->AI_HeelsCounter;
        }
    }
    float Shoe1Height() const { return ai->Shoe1->transform().localScale().y; }
    // Even parts answer to "Gate2Open" and odd parts to "GateOpen", so a wrong parity here reads a
    // flag that the unlock does not set.
    bool GateOpened(int part) const {
        return ai->Gates[static_cast<size_t>(part)]->GetComponent<Animator>()->GetBool(
            part % 2 == 0 ? "Gate2Open" : "GateOpen");
    }
    int Count(const std::string& id) const {
        return static_cast<int>(std::count(events.begin(), events.end(), id));
    }
};

}  // namespace

TEST_F(Rival, StartClaimsInstanceAndRecordsShoes) {
    w.Step(kDt);
    EXPECT_EQ(AI_Controller::instance.get(), ai);
    EXPECT_TRUE(ai->CollectHeels);
    EXPECT_TRUE(ai->FirstSlide);
    // The scales set in SetUp are recorded during the first frame, before any heel has changed
    // them.
    EXPECT_FLOAT_EQ(ai->DefaultShoeScale1.y, kShoeHeight);
    EXPECT_FLOAT_EQ(ai->DefaultShoeScale2.y, kShoeHeight);
}

TEST_F(Rival, RouteWalkAdvancesThroughThePointsWithHerAgent) {
    const std::vector<Vector3> route = {{0, 0, 8}, {8, 0, 8}, {8, 0, 16}};
    for (const Vector3& p : route) ai->WayPoints.push_back(Point("WayPoint", p));
    std::vector<float> reachedAt;
    // The cap of 80 frames is 10 s, so a rival who gets stuck fails the size check below instead
    // of looping forever.
    for (int frame = 1; frame <= 80 && ai->WayPointIndex < 3; ++frame) {
        const int before = ai->WayPointIndex;
        w.Step(kDt);
        if (ai->WayPointIndex != before) {
            // Because the index moves by one at most, each route point gets its own entry in
            // reachedAt.
            EXPECT_EQ(ai->WayPointIndex, before + 1) << "one point per frame at most";
            const Vector3 p = body->transform().position(), q = route[static_cast<size_t>(before)];
            EXPECT_LT(Vec::Distance({p.x, 0, p.z}, {q.x, 0, q.z}), 3.0f);
            reachedAt.push_back(static_cast<float>(frame) * kDt);
        }
    }
    ASSERT_EQ(reachedAt.size(), 3u) << "she walked the whole route";
    // The first point is 8 away and counts from 3, so at least 5 units must be walked; at speed 6
    // that takes about 0.83 s, well over the bound.
    EXPECT_GT(reachedAt[0], 0.5f) << "she walked there, she did not jump";
}

// Heights are ignored; the route index advances even with her agent off.
TEST_F(Rival, RoutePointCountsWithinThreeUnitsHorizontally) {
    struct Case {
        Vector3 point;
        int expectedIndex;
    };
    // The limit itself does not count: a point exactly 3 away leaves the index at 0. The points 10
    // above and 5 below pass because their horizontal distances are 2 and 2.9.
    for (const Case& c : {Case{{2, 10, 0}, 1}, Case{{3, 0, 0}, 0}, Case{{0, -5, 2.9f}, 1}}) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        ai->WayPoints = {Point("WayPoint", c.point)};
        ai->WayPointIndex = 0;
        // With the agent off nothing carries her away from the origin, so the distances in the
        // cases are the ones compared.
        agent->SetEnabled(false);
        body->transform().SetPosition({0, 0, 0});
        w.Step(kDt);
        EXPECT_EQ(ai->WayPointIndex, c.expectedIndex);
    }
}

TEST_F(Rival, SixthHeelOpensTheFirstGateWhenFiveAreNeeded) {
    w.Step(kDt);
    TakeHeels(5);
    EXPECT_FALSE(ai->GateUnlocked);
    EXPECT_FALSE(GateOpened(0));
    TakeHeels(1);
    // Six heels of 0.05 raise the shoe from 0.5 to 0.8, while the agent's offset gains 0.1 a heel
    // whatever ShoesIncValue is, giving 0.6.
    EXPECT_NEAR(Shoe1Height(), kShoeHeight + 6 * kHeel, 1e-5f);
    EXPECT_NEAR(agent->baseOffset, 0.6f, 1e-5f);
    EXPECT_FLOAT_EQ(ai->CurrentScale, agent->baseOffset);
    EXPECT_TRUE(ai->GateUnlocked);
    EXPECT_TRUE(GateOpened(0));
    EXPECT_TRUE(GateOpened(1));
    EXPECT_FALSE(GateOpened(2));
    EXPECT_TRUE(ai->TirggerGates[0]->activeSelf());
    // The agent gives up control at the unlock, since the approach to the slide moves her
    // directly.
    EXPECT_FALSE(agent->enabled());
    EXPECT_EQ(ai->WayPointIndex, ai->SecondPlatIndex);
    EXPECT_FLOAT_EQ(ai->ScaleAt15, agent->baseOffset);
    EXPECT_TRUE(ai->IsInvoking("NextPlatform"));
    // Four seconds later the next gate's slide start and trigger are the ones in use.
    Steps(static_cast<int>(4 / kDt) + 1);
    // Both indices advance together from 0 to 1. The wait is 32 frames for the 4 s plus one to
    // spare.
    EXPECT_EQ(ai->StartSlideAI_Index, 1);
    EXPECT_EQ(ai->TriggerGateIndex, 1);
}

// The third gate hides the second gate's label again; the third label stays shown.
TEST_F(Rival, GateUnlocksHideTheFirstAndSecondLabels) {
    Game_Manager* race = AddRaceWithLabels(w);
    // Thresholds 0, 1 and 2 let three successive heels open one gate each, as the unlock sees
    // counts 0, 1 and 2.
    ai->HeelsToCollect1 = 0;
    ai->HeelsToCollect2 = 1;
    ai->HeelsToCollect3 = 2;
    w.Step(kDt);
    ASSERT_EQ(Game_Manager::instance.get(), race);
    TakeHeels(1);
    EXPECT_FALSE(race->GatePercent->enabled());
    EXPECT_TRUE(race->GatePercent2->enabled());
    TakeHeels(1);
    EXPECT_FALSE(race->GatePercent2->enabled());
    // The second unlock has already hidden this label, so it is shown again to make the third
    // unlock's own hiding visible.
    race->GatePercent2->SetEnabled(true);
    TakeHeels(1);
    EXPECT_FALSE(race->GatePercent2->enabled());
    EXPECT_TRUE(race->GatePercent3->enabled());
    EXPECT_TRUE(ai->ThirdSlide);
    EXPECT_TRUE(ai->TirggerGates[2]->activeSelf());
}

TEST_F(Rival, FirstGateWithALaterSlideStartSchedulesNoNextPlatform) {
    w.Step(kDt);
    // Index 1 stands for a rival already past the first platform. Starting from index 0, the same
    // unlock does schedule the call, as the sixth-heel test shows.
    ai->StartSlideAI_Index = 1;
    TakeHeels(6);
    EXPECT_TRUE(ai->GateUnlocked);
    EXPECT_FALSE(ai->IsInvoking("NextPlatform"));
}

TEST_F(Rival, EqualThresholdsRunBothUnlocksOnOneHeel) {
    // Both thresholds are now 5, so the sixth heel satisfies both checks within a single
    // ShowScaleAI() call.
    ai->HeelsToCollect2 = ai->HeelsToCollect1;
    w.Step(kDt);
    TakeHeels(6);
    for (int part = 0; part < 4; ++part) EXPECT_TRUE(GateOpened(part)) << part;
    EXPECT_TRUE(ai->TirggerGates[0]->activeSelf());
    EXPECT_TRUE(ai->TirggerGates[1]->activeSelf());
    EXPECT_TRUE(ai->SecondSlide);
    EXPECT_FALSE(ai->FirstSlide);
    // The second unlock sets the index itself at once, without waiting for the delayed
    // NextPlatform.
    EXPECT_EQ(ai->StartSlideAI_Index, 1);
    EXPECT_EQ(ai->WayPointIndex, ai->ThirdPlatIndex) << "the second unlock ran last";
}

// A frame with no time passing leaves the ramp where the test put it.
TEST_F(Rival, WearWindowsIncludeBothEnds) {
    struct Case {
        float ramp;
        float shoeStep;  // in heels
    };
    // From the window at 0.6 on, a hit costs two heel steps instead of one, yet the offset still
    // drops by a single 0.1. The values 0.09, 0.12, 0.65 and 0.8 lie outside the windows.
    const Case cases[] = {{0.1f, 1}, {0.105f, 1}, {0.11f, 1}, {0.12f, 0}, {0.09f, 0},
                          {0.5f, 1}, {0.6f, 2},   {0.71f, 2}, {0.65f, 0}, {0.8f, 0}};
    w.Step(kDt);
    agent->SetEnabled(false);
    w.time.timeScale = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ramp " << c.ramp);
        ai->StartSlide = true;
        ai->movementTime = c.ramp;
        // Wear adds up over the cases, so each one compares with the heights just before its
        // frame. In total 8 steps of 0.05 are worn, taking the shoe from 0.5 to 0.1. Adding cases
        // must keep it above zero, because flat shoes take no wear.
        const float shoe = Shoe1Height(), shoe2 = ai->Shoe2->transform().localScale().y;
        const float lift = agent->baseOffset;
        w.Step(kDt);
        EXPECT_FLOAT_EQ(ai->movementTime, c.ramp);
        EXPECT_NEAR(shoe - Shoe1Height(), c.shoeStep * kHeel, 1e-6f);
        EXPECT_NEAR(shoe2 - ai->Shoe2->transform().localScale().y, c.shoeStep * kHeel, 1e-6f);
        EXPECT_NEAR(lift - agent->baseOffset, c.shoeStep > 0 ? 0.1f : 0, 1e-6f);
    }
}

TEST_F(Rival, FlatShoesTakeNoWearButTheSlideStillEnds) {
    w.Step(kDt);
    ai->Shoe1->transform().SetLocalScale({0.1f, 0, 0.1f});
    agent->SetEnabled(false);
    ai->StartSlide = true;
    ai->CollectHeels = false;
    for (int i = 0; i < 4; ++i) w.Step(kDt);  // 0.5 s: the ramp passes 0.1 to 0.11
    // The ramp gains 0.3 x 0.125 = 0.0375 a frame, so four frames make 0.15.
    EXPECT_NEAR(ai->movementTime, 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(Shoe1Height(), 0);
    EXPECT_FLOAT_EQ(ai->Shoe2->transform().localScale().y, kShoeHeight);
    // With the four frames above this makes nine: the slide's first frame schedules the end, and
    // eight frames of 0.125 s later it is due.
    Steps(5);  // the end arrives 1 s after the slide's first frame
    EXPECT_FALSE(ai->StartSlide);
    EXPECT_TRUE(ai->CollectHeels);
    EXPECT_TRUE(agent->enabled());
}

// Every frame of the slide schedules the end once more: the first call ends it, the later ones
// arrive one per frame and apply the same settings again.
TEST_F(Rival, SlideOfNFramesSchedulesNDelayedEndsAndEndsWithTheFirst) {
    // One unit from the start point at x = 20 is close enough for the approach to turn into a
    // slide in its first frame.
    body->transform().SetPosition({19, 0, 0});  // within 2 of the first slide start
    w.Step(kDt);
    FullBodyBipedIK* ik = ai->ik_AI.get();
    TakeHeels(6);  // the gate opens; the slide starts in the next frame's gate approach
    // A non-zero weight is set so that the reset to 0 at the slide's end can be seen.
    ik->IKPositionWeight = 1;
    float longestRamp = 0;
    int ends = 0, firstEnd = -1;
    // The slide runs in frames 1 to 9 and its delayed ends arrive in frames 9 to 17, so 40 frames
    // leave ample room for an extra one to show up.
    for (int frame = 1; frame <= 40; ++frame) {
        anim->SetBool("Idle", true);  // every end clears it again
        w.Step(kDt);
        // The peak is kept so that the count of slide frames does not depend on what happens to
        // the ramp after the slide.
        longestRamp = std::max(longestRamp, ai->movementTime);
        if (!anim->GetBool("Idle")) {
            ++ends;
            if (firstEnd < 0) {
                firstEnd = frame;
                EXPECT_FALSE(ai->StartSlide);
                EXPECT_TRUE(ai->CollectHeels);
                EXPECT_FLOAT_EQ(ik->IKPositionWeight, 0);
            }
        }
    }
    // The ramp rises by 0.3 x kDt in each slide frame, so it counts them.
    const int slideFrames = static_cast<int>(std::lround(longestRamp / (0.3f * kDt)));
    // The end falls due in frame 9, but that frame has already moved the ramp, hence nine frames
    // and not eight: 9 x 0.0375 = 0.3375 at the peak.
    EXPECT_EQ(slideFrames, static_cast<int>(1 / kDt) + 1) << "frames 0 s to 1 s after the start";
    EXPECT_EQ(ends, slideFrames);
    EXPECT_EQ(firstEnd, slideFrames) << "the first call ends the slide";
    EXPECT_TRUE(agent->enabled());
}

TEST_F(Rival, GateApproachWalksToTheSlideStartThenSlidesToItsEnd) {
    body->transform().SetPosition({10, 0, 0});
    w.Step(kDt);
    // The unlock switches her agent off, so the distances below follow from Speed = 4 and not from
    // the agent's 6.
    TakeHeels(6);
    const Vector3 start = ai->StartSlide_AI[0]->transform().position();
    w.Step(kDt);
    // She starts 10 from the slide start and one frame covers 0.5, leaving 9.5.
    EXPECT_NEAR(Vec::Distance(body->transform().position(), start), 10 - 4 * kDt, 1e-3f);
    EXPECT_TRUE(ai->GateUnlocked);
    EXPECT_FALSE(ai->StartSlide);
    Steps(20);  // 2.5 s at 4 a second: the 8 left to within 2 of the start, then the slide
    EXPECT_TRUE(ai->StartSlide);
    EXPECT_FALSE(ai->GateUnlocked);
    EXPECT_FALSE(ai->CollectHeels);
    EXPECT_GT(body->transform().position().z, 0.1f) << "sliding toward the end point";
}

TEST_F(Rival, ThreeSlideLevelSendsTheSecondSlideOnToTheThirdStart) {
    ai->ThreeSlidesLevel = true;
    // The third start is about 36 away and 4.5 s at 4 a second cover 18, so the approach cannot
    // end by arriving; the timer has to end it.
    body->transform().SetPosition({40, 0, 30});  // far from the second and third starts
    w.Step(kDt);
    // The sixth heel opens the first gate and the eleventh the second, which sees a count of 10.
    TakeHeels(11);  // first and second unlocks
    ASSERT_TRUE(ai->SecondSlide);
    w.Step(kDt);
    EXPECT_FALSE(ai->SecondSlide) << "handed over in the slide's first frame";
    EXPECT_EQ(ai->StartSlideAI_Index, 2);
    EXPECT_TRUE(ai->GateUnlocked);
    EXPECT_TRUE(ai->IsInvoking("ActiveAi_NavMesh"));
    EXPECT_TRUE(ai->IsInvoking("DisableGateUnlocked"));
    Steps(static_cast<int>(4.5f / kDt));
    EXPECT_FALSE(ai->GateUnlocked) << "the approach ends 4.5 s after the second slide began";
}

TEST_F(Rival, TwoSlideLevelEndsInTheFinalApproachWithOneFail) {
    ai->TwoSlidesLevel = true;
    // Half a unit from the slide's end at z = 10, so the slide completes within its first frame
    // and hands over to the final approach.
    body->transform().SetPosition({40, 0, 9.5f});  // near the second slide's end
    w.Step(kDt);
    agent->SetEnabled(false);
    // Setting the flag directly skips the heels and the gate, which play no part here.
    ai->SecondSlide = true;
    w.Step(kDt);
    EXPECT_TRUE(ai->MoveTowardsFinalPos);
    EXPECT_FALSE(ai->SecondSlide) << "the final approach ran in the same frame";
    const std::string fail = "Gameplay:Level:" + std::to_string(kLevel) + ":Fail";
    EXPECT_EQ(Count(fail), 1);
    EXPECT_TRUE(Userprefs::isGameEnd);
    EXPECT_FALSE(Userprefs::isWin);
    Steps(200);  // 25 s at 4 a second covers the way to the stage
    // The approach runs over many frames, and this checks that the event belongs to its first one
    // alone. The way is about 50 units, or 12.5 s, so she has long arrived.
    EXPECT_EQ(Count(fail), 1);
    EXPECT_TRUE(ai->LevelCompleted);
    EXPECT_TRUE(anim->GetBool("Dancing"));
    EXPECT_LT(
        Vec::Distance(body->transform().position(), ai->WiningPoint_AI->transform().position()),
        0.5f);
}

TEST_F(Rival, NoFailAfterThePlayerHasFinished) {
    GameObject* player = w.CreateGameObject("Player");
    auto* pa = player->AddComponent<PlayerAI_Controller>();
    GameObject* finish = w.CreateGameObject("Finish");
    finish->tag = "FinalTrigger";
    auto* trigger = finish->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    w.Step(kDt);
    // The contact is delivered by hand, so the player needs no physics body or movement to finish;
    // the tag "FinalTrigger" is what makes it the finish.
    pa->OnTriggerEnter(*trigger);
    ASSERT_EQ(Count("Gameplay:Level:" + std::to_string(kLevel) + ":Complete"), 1);
    agent->SetEnabled(false);
    ai->MoveTowardsFinalPos = true;
    // Ten frames cover 5 units toward the stage at z = -20, well past the -1 asked for below.
    Steps(10);
    EXPECT_EQ(Count("Gameplay:Level:" + std::to_string(kLevel) + ":Fail"), 0);
    EXPECT_TRUE(Userprefs::isWin) << "the player's win stands";
    EXPECT_LT(body->transform().position().z, -1.0f) << "she still walks to the stage";
}

TEST_F(Rival, StageContactBeforeTheApproachStopsIt) {
    w.Step(kDt);
    agent->SetEnabled(false);
    // Set before the approach flag, this suppresses both the walk and the ":Fail" event, which the
    // approach would otherwise send in its first frame.
    ai->LevelCompleted = true;
    const Vector3 at = body->transform().position();
    ai->MoveTowardsFinalPos = true;
    Steps(5);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(body->transform().position(), at);
}

namespace {

std::string RivalsDir() {
    return std::string(HS_TEST_DATA) + "/race/rivals";
}

// The second rival, loaded from a scene file instead of built in code. SetUp already takes one
// frame, so her start code has run and whatever a test sets takes effect on a rival in play.
struct SecondRival : ::testing::Test {
    World w;
    std::vector<std::string> events, infos;
    Ai_Controller2* ai = nullptr;
    GameObject* body = nullptr;
    Animator* anim = nullptr;
    NavMeshAgent* agent = nullptr;

    void SetUp() override {
        Userprefs::isGameEnd = false;
        Userprefs::isWin = false;
        w.services.analytics->Initialize();
        w.services.analytics->onEvent = [this](const std::string& id) { events.push_back(id); };
        // The sink is added before the load and keeps Info lines alone; the first-slide test
        // compares them word for word.
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Info) infos.push_back(text);
        });
        w.SetSceneSource(AssetLibrary::SingleScene(RivalsDir(), "rival2.json"));
        // The scene's index is 0, which is why her event reads "Gameplay:Level:0:Fail".
        w.LoadSceneNow(0);
        w.Step(kDt);
        ai = Ai_Controller2::instance.get();
        // Stops the setup before the reference below is taken from a missing rival.
        ASSERT_TRUE(ai);
        body = &ai->gameObject();
        anim = body->GetComponent<Animator>();
        agent = body->GetComponent<NavMeshAgent>();
    }
    void TakeHeels(int n) {
        for (int i = 0; i < n; ++i) {
            ai->ShowScaleAI();
            ++ai->AI_HeelsCounter;
        }
    }
    float ShoeHeight(int i) const {
        return (i == 1 ? ai->Shoe1 : ai->Shoe2)->transform().localScale().y;
    }
    // Heels already marked for destruction are left out, as are empty slots in the object list.
    int DroppedHeels() const {
        int n = 0;
        for (auto& o : w.objects())
            if (o && o->name == "DroppedHeel" && !o->isMarkedForDestroy()) ++n;
        return n;
    }
};

}  // namespace

TEST_F(SecondRival, HeelsGrowByAFixedStepWhateverShoesIncValueHolds) {
    TakeHeels(6);
    // Six steps of 0.0025 make 0.015, whereas the first rival's 0.05 a heel would give 0.3. The
    // offset still grows by 0.1 a heel for both.
    EXPECT_NEAR(ShoeHeight(1), kShoeHeight + 0.015f, 1e-6f);
    EXPECT_NEAR(ShoeHeight(2), kShoeHeight + 0.015f, 1e-6f);
    EXPECT_NEAR(agent->baseOffset, 0.6f, 1e-5f);
    EXPECT_TRUE(ai->GateUnlocked) << "the sixth heel opens the first gate";
}

TEST_F(SecondRival, OnlyHerThirdGateHidesALabel) {
    Game_Manager* race = AddRaceWithLabels(w);
    w.Step(kDt);
    ai->HeelsToCollect1 = 0;
    ai->HeelsToCollect2 = 1;
    ai->HeelsToCollect3 = 2;
    // These two heels run her first and second unlocks, and both labels stay; the first rival
    // would have hidden them by now.
    TakeHeels(2);
    EXPECT_TRUE(race->GatePercent->enabled());
    EXPECT_TRUE(race->GatePercent2->enabled());
    TakeHeels(1);
    EXPECT_FALSE(race->GatePercent2->enabled());
}

TEST_F(SecondRival, SecondGateKeepsTheSlideStartIndex) {
    ai->HeelsToCollect2 = ai->HeelsToCollect1;
    TakeHeels(6);
    EXPECT_TRUE(ai->SecondSlide);
    // The same setup moves the first rival's index to 1 at once, so the two controllers cannot
    // share an expectation here.
    EXPECT_EQ(ai->StartSlideAI_Index, 0);
    EXPECT_EQ(ai->WayPointIndex, ai->ThirdPlatIndex);
}

// A frame with no time passing leaves the ramp where the test put it.
TEST_F(SecondRival, FirstSlideWearsOneFixedStepInEveryWindowAndLogsTheRamp) {
    w.time.timeScale = 0;
    for (const float ramp : {0.1f, 0.6f, 0.71f, 0.65f}) {
        SCOPED_TRACE(testing::Message() << "ramp " << ramp);
        ai->StartSlide = true;
        ai->movementTime = ramp;
        const float shoe = ShoeHeight(1), lift = agent->baseOffset;
        // The lines of earlier cases are dropped, so the count below covers one frame.
        infos.clear();
        w.Step(kDt);
        // At 0.6 and 0.71 she loses one step where the first rival loses two. The exact comparison
        // is sound because ramp holds the same literal.
        const bool inWindow = ramp != 0.65f;
        EXPECT_NEAR(shoe - ShoeHeight(1), inWindow ? 0.0025f : 0, 1e-6f);
        EXPECT_NEAR(lift - agent->baseOffset, inWindow ? 0.1f : 0, 1e-6f);
        std::ostringstream line;
        // No space separates number and text, so a ramp of 0.1 gives "0.1AI movement time". The
        // line is expected at 0.65 too, outside the windows.
        line << ramp << "AI movement time";
        EXPECT_EQ(std::count(infos.begin(), infos.end(), line.str()), 1);
    }
}

// At 60 frames a second each window holds about two frames; each of them drops a pair.
TEST_F(SecondRival, SecondSlideDropsAPairOfHeelsInEveryWindowFrame) {
    ai->SecondSlide = true;
    int pairs = 0, wearSteps = 0;
    // The loop runs past 0.81, the end of the eighth and last window.
    while (ai->movementTime2 < 0.85f) {
        w.Step(1.0f / 60);
        // Read after the step, this is the ramp the slide has just used, so the test repeats its
        // window check on the same value.
        const float r = ai->movementTime2;
        for (int k = 1; k <= 8; ++k)
            if (r >= 0.1f * static_cast<float>(k) && r <= 0.1f * static_cast<float>(k) + 0.01f) {
                ++pairs;
                // The eighth window drops a pair but wears nothing, so it adds to the pairs and
                // not to the wear.
                if (k < 8) ++wearSteps;
            }
    }
    EXPECT_EQ(DroppedHeels(), 2 * pairs);
    // Eight windows of about two frames give 16 pairs; the margin of two allows for rounding at
    // the window edges.
    EXPECT_GE(pairs, 14);
    EXPECT_LE(pairs, 18);
    EXPECT_NEAR(kShoeHeight - ShoeHeight(1), 0.0025f * static_cast<float>(wearSteps), 1e-5f);
    // The offset starts at 0 and there were no heels to raise it, so the wear takes it below zero.
    EXPECT_NEAR(-agent->baseOffset, 0.1f * static_cast<float>(wearSteps), 1e-4f);
    // The last match in the object list is the heel created last, the second of the final pair.
    const GameObject* last = nullptr;
    for (auto& o : w.objects())
        if (o && o->name == "DroppedHeel") last = o.get();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->transform().position(), Vector3(1, 0, 0)) << "the second of a pair at Drop2";
}

// Her walk toward the third slide start ends after 4.5 s as the first rival's does, so she
// takes up her route on the third platform instead of marching on to the start.
TEST_F(SecondRival, ThreeSlideLevelEndsTheApproachToTheThirdStartAfterFourAndAHalfSeconds) {
    ai->ThreeSlidesLevel = true;
    ai->SecondSlide = true;
    ai->GateUnlocked = true;
    w.Step(kDt);
    EXPECT_FALSE(ai->SecondSlide);
    EXPECT_TRUE(ai->IsInvoking("DisableGateUnlocked"));
    // 4.4 / 0.125 truncates to 35 frames, or 4.375 s, so the call is still pending. The 0.2 s
    // below truncates to one more frame, which lands exactly on 4.5 s.
    for (int i = 0; i < static_cast<int>(4.4f / kDt); ++i) w.Step(kDt);
    EXPECT_TRUE(ai->GateUnlocked);
    for (int i = 0; i < static_cast<int>(0.2f / kDt); ++i) w.Step(kDt);
    EXPECT_FALSE(ai->GateUnlocked);
}

TEST_F(SecondRival, ThirdSlidePlacesTheHolderAndWearsByShoesIncValue) {
    w.time.timeScale = 0;
    ai->ThirdSlide = true;
    // The third slide reads the same ramp as the second. With time stopped it stays at 0.3, inside
    // a wear window, so a single frame gives one wear step.
    ai->movementTime2 = 0.3f;
    w.Step(kDt);
    const Vector3 holder = ai->AI_Holder->transform().position();
    EXPECT_NEAR(holder.x, -258.51f, 1e-3f);
    EXPECT_NEAR(holder.y, -1.88f, 1e-3f);
    EXPECT_NEAR(holder.z, 17.71f, 1e-3f);
    EXPECT_NEAR(kShoeHeight - ShoeHeight(1), 0.05f, 1e-6f);
}

TEST_F(SecondRival, FinalApproachSendsOneFailAndKeepsDancingOnAMovingSpot) {
    ai->MoveTowardsFinalPos = true;
    for (int i = 0; i < 20; ++i) w.Step(kDt);  // 5 units at 4 a second
    // Comparing the whole list also rules out any other event during the 20 frames.
    EXPECT_EQ(events, std::vector<std::string>{"Gameplay:Level:0:Fail"});
    EXPECT_TRUE(anim->GetBool("Dancing"));
    for (int i = 0; i < 3; ++i) {
        // Clearing the flag by hand shows that arriving does not finish her approach: it goes on
        // setting the flag, where the first rival stops at LevelCompleted.
        anim->SetBool("Dancing", false);
        w.Step(kDt);
        EXPECT_TRUE(anim->GetBool("Dancing")) << "set again in every frame on the spot";
    }
    // As her approach never completes, she follows the stage when it moves. The 25 frames allow up
    // to 12.5 units of walking.
    ai->WiningPoint_AI->transform().SetPosition({0, 0, -15});
    for (int i = 0; i < 25; ++i) w.Step(kDt);
    EXPECT_LT(Vec::Distance(body->transform().position(), {0, 0, -15}), 0.5f);
    EXPECT_EQ(events.size(), 1u);
}
