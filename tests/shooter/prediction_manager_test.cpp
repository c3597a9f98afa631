// Trajectory prediction through the frame loop, on the fixture build prediction (0),
// plain (1, no manager), kept (2, a manager kept across loads), twin (3, two managers),
// probe (4, probe rays above heels): the predicted path, the copies it flies among, the main
// scene stepped by hand and handed back, the single instance, and the probe ray.
#include <gtest/gtest.h>

#include "engine/physics/physics.h"
#include "engine/render/line_renderer.h"
#include "engine/render/renderer.h"
#include "engine/scene/asset_library.h"
#include "shooter/prediction_manager.h"
#include "shooter/ray_cst_test.h"

using namespace hs;

namespace {

constexpr float kStep = 0.02f;  // one frame = one fixed step
constexpr float kGravity = 9.81f;
enum Scene { kPrediction = 0, kPlain = 1, kKept = 2, kTwin = 3, kProbe = 4 };

struct Prediction : ::testing::Test {
    World w;
    std::vector<std::string> lines;
    PredictionManager* pm = nullptr;

    void SetUp() override {
        w.SetSceneSource(AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/prediction"));
        w.log().AddSink([this](LogLevel, const std::string& s) { lines.push_back(s); });
    }
    void TearDown() override { PredictionManager::verbose = false; }
    void Open(int index) {
        w.LoadSceneNow(index);
        w.Step(kStep);
        if (GameObject* go = w.Find("PredictionManager"))
            pm = go->GetComponent<PredictionManager>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) w.Step(kStep);
    }
    // Every object of that name, live or marked, in a scene other than the loaded one.
    std::vector<GameObject*> Copies(const std::string& name) const {
        std::vector<GameObject*> out;
        for (auto& o : w.objects())
            if (o && o->name == name && o->sceneId() != w.GetActiveScene().id)
                out.push_back(o.get());
        return out;
    }
    // The launched copy is already marked for removal, which hides it from GetComponent.
    static Rigidbody& BodyOf(GameObject* copy) {
        for (auto& c : copy->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(c.get())) return *rb;
        throw std::logic_error("no Rigidbody on " + copy->name);
    }
    LineRenderer& Line() { return *pm->GetComponent<LineRenderer>(); }
    GameObject& Ball() { return *w.Find("Ball"); }
    Rigidbody& Crate() { return *w.Find("Crate")->GetComponent<Rigidbody>(); }
    std::vector<Vector3> Points() { return Line().positions; }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

}  // namespace

TEST_F(Prediction, ZeroIterationsEmptiesTheLineStepsNothingAndStillMakesAndRemovesTheCopy) {
    Open(kPrediction);
    ASSERT_TRUE(pm);
    ASSERT_EQ(Line().positionCount(), 3);
    pm->maxIterations = 0;
    pm->predict(&Ball(), {0, 3, 0}, {20, 0, 0});
    EXPECT_EQ(Line().positionCount(), 0);
    auto copies = Copies("Ball");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(w.GetSceneById(copies[0]->sceneId()).name, "Prediction");
    EXPECT_EQ(copies[0]->transform().position(), Vector3(0, 3, 0));             // never stepped
    EXPECT_NEAR(BodyOf(copies[0]).velocity().x, 10, 1e-4);  // 20 / 2 kg
    EXPECT_TRUE(copies[0]->isMarkedForDestroy());
    w.Step(kStep);
    EXPECT_TRUE(Copies("Ball").empty());
    EXPECT_NEAR(Ball().transform().position().y, 0.5f, 0.01f);  // the launched object stays put
}

TEST_F(Prediction, ThePathFollowsTheImpulseAndStopsAtTheCopiedObstacles) {
    struct Case {
        int obstacleCopies;
        float reachX;  // furthest x of the path
    };
    // 30 steps at 10 units/s: 6 units in the open; the wall's face is at x 4.5, the ball's
    // radius 0.5.
    const Case cases[] = {{0, 6}, {1, 4}, {2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obstacleCopies);
        Open(kPrediction);
        for (int i = 0; i < c.obstacleCopies; ++i) pm->copyAllObstacles();
        ASSERT_EQ(Copies("Wall").size(), size_t(c.obstacleCopies));
        ASSERT_EQ(Copies("Floor").size(), size_t(c.obstacleCopies));
        EXPECT_TRUE(Copies("Marker").empty());  // no collider, no copy
        for (GameObject* wall : Copies("Wall")) {
            EXPECT_FALSE(wall->GetComponent<Renderer>()->enabled());
            EXPECT_EQ(wall->transform().position(), Vector3(5, 5, 0));
        }
        EXPECT_TRUE(w.Find("Obstacles/Wall")->GetComponent<Renderer>()->enabled());

        const Vector3 crateBefore = Crate().transform().position();
        pm->predict(&Ball(), {0, 3, 0}, {20, 0, 0});
        EXPECT_EQ(Crate().transform().position(), crateBefore);  // the main scene did not step
        const std::vector<Vector3> path = Points();
        ASSERT_EQ(path.size(), 30u);
        EXPECT_NEAR(path[0].x, 10 * kStep, 1e-3);
        EXPECT_LT(path[0].y, 3);
        float reach = 0;
        for (const Vector3& p : path) reach = std::max(reach, p.x);
        EXPECT_NEAR(reach, c.reachX, 0.1f);
        w.Step(kStep);
        EXPECT_TRUE(Copies("Ball").empty());
        EXPECT_EQ(Copies("Wall").size(), size_t(c.obstacleCopies));  // kept until the manager goes
    }
    // A scene load takes the copies with the manager.
    w.LoadSceneNow(kPlain);
    EXPECT_TRUE(Copies("Wall").empty());
}

TEST_F(Prediction, TwoPredictionsInOneFramePushTheSameCopyAgainOnTopOfItsSpeed) {
    Open(kPrediction);
    pm->maxIterations = 10;
    pm->predict(&Ball(), {0, 3, 0}, {20, 0, 0});
    const std::vector<Vector3> first = Points();
    pm->predict(&Ball(), {0, 3, 0}, {20, 0, 0});
    const std::vector<Vector3> second = Points();
    auto copies = Copies("Ball");
    ASSERT_EQ(copies.size(), 1u);
    const Vector3 v = BodyOf(copies[0]).velocity();
    EXPECT_NEAR(v.x, 20, 1e-3);                      // two impulses of 10
    EXPECT_NEAR(v.y, -kGravity * 20 * kStep, 0.01);  // it fell for both flights
    ASSERT_EQ(second.size(), 10u);
    EXPECT_NEAR(second[0].x, 20 * kStep, 1e-3);
    EXPECT_NEAR(second[0].y, 3 - kGravity * 11 * kStep * kStep, 0.01);
    // The next frame launches a fresh copy: the first flight again.
    w.Step(kStep);
    pm->predict(&Ball(), {0, 3, 0}, {20, 0, 0});
    const std::vector<Vector3> again = Points();
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_LT(glm::distance(again[i], first[i]), 1e-4f);
}

TEST_F(Prediction, TheManagerStepsTheMainSceneOnceAFixedStepAndHandsItBackWhenItStops) {
    // The crate falls from rest: after n fixed steps its speed is g * n * step.
    auto expectFallingAtFullRate = [this](const char* where) {
        SCOPED_TRACE(where);
        const float v0 = Crate().velocity().y;
        Frames(10);
        EXPECT_NEAR(Crate().velocity().y - v0, -kGravity * 10 * kStep, 0.01f);
    };
    Open(kPrediction);
    EXPECT_FALSE(Physics::autoSimulation(w));
    expectFallingAtFullRate("stepped by the manager");
    pm->SetEnabled(false);
    EXPECT_TRUE(Physics::autoSimulation(w));
    expectFallingAtFullRate("disabled manager");
    pm->SetEnabled(true);
    EXPECT_FALSE(Physics::autoSimulation(w));
    expectFallingAtFullRate("enabled again");

    // Loading a scene without a manager, from a scene whose manager goes with it and from one
    // whose manager is kept alive: the new scene's bodies fall.
    for (int from : {kPrediction, kKept}) {
        SCOPED_TRACE(from);
        Open(from);
        EXPECT_FALSE(Physics::autoSimulation(w));
        w.LoadSceneNow(kPlain);
        expectFallingAtFullRate("next scene");
        EXPECT_TRUE(Physics::autoSimulation(w));
        EXPECT_EQ(PredictionManager::isInstanceAlive(), from == kKept);
    }
}

TEST_F(Prediction, ASecondManagerDestroysItsOwnObjectAndSaysSoOnlyWhenVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose);
        PredictionManager::verbose = verbose;
        lines.clear();
        Open(kTwin);
        EXPECT_TRUE(w.Find("First"));
        EXPECT_FALSE(w.Find("Second"));
        EXPECT_EQ(PredictionManager::instance(),
                  w.Find("First")->GetComponent<PredictionManager>());
        const int n = verbose ? 1 : 0;
        EXPECT_EQ(Count("SingleAccessPoint instance found PredictionManager"), n);
        EXPECT_EQ(Count("SingleAccessPoint, Destroy duplicate instance Second of First"), n);
        EXPECT_EQ(lines.size(), size_t(2 * n));
    }
}

TEST_F(Prediction, InstanceFindsTheScenesManagerOrMakesOneNamedAfterItsType) {
    Open(kPlain);
    EXPECT_FALSE(PredictionManager::isInstanceAlive());
    PredictionManager* made = PredictionManager::instance();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->gameObject().name, "PredictionManager");
    EXPECT_EQ(w.Find("PredictionManager"), &made->gameObject());
    EXPECT_TRUE(PredictionManager::isInstanceAlive());
    EXPECT_EQ(PredictionManager::instance(), made);
    EXPECT_TRUE(lines.empty());
    w.Destroy(&made->gameObject());
    w.Step(kStep);
    EXPECT_FALSE(PredictionManager::isInstanceAlive());

    Open(kPrediction);
    EXPECT_EQ(PredictionManager::instance(), pm);
}

TEST_F(Prediction, TheProbeRayFindsAHeelAHundredUnitsBelowButNotAHundredAndOne) {
    Open(kProbe);  // one frame
    EXPECT_EQ(Count("Yellow"), 1);
    auto hitOf = [this](const char* probe) {
        return w.Find(probe)->GetComponent<RayCst_Test>()->hit;
    };
    EXPECT_EQ(hitOf("NearProbe").collider.get(), w.Find("NearHeel")->GetComponent<Collider>());
    EXPECT_NEAR(hitOf("NearProbe").distance, 99.9f, 0.01f);
    EXPECT_FALSE(hitOf("FarProbe").collider);
    EXPECT_EQ(hitOf("PurpleProbe").collider.get(), w.Find("RivalHeel")->GetComponent<Collider>());
    w.Step(kStep);
    EXPECT_EQ(Count("Yellow"), 2);  // once a frame
    // The kept result does not outlive what it hit.
    w.Destroy(w.Find("NearHeel"));
    w.Step(kStep);
    EXPECT_FALSE(hitOf("NearProbe").collider);
    w.Step(kStep);
    EXPECT_EQ(Count("Yellow"), 3);
}
