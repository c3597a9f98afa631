/*
 * Checks the order in which World::Step calls component hooks: probes append "label.Hook" to one
 * global list, and the tests compare that list, or count and find entries in it, after stepping a
 * world. The list outlives a test, so the fixture empties it before each one, and several tests
 * clear it again once their setup has made its own entries. Awake and OnEnable of a probe added to
 * an active object run before its label is set, so they show up as ".Awake" and ".OnEnable".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {
std::vector<std::string> g_events;

struct Probe : Component {
    std::string label;
    void Awake() override { g_events.push_back(label + ".Awake"); }
    void OnEnable() override { g_events.push_back(label + ".OnEnable"); }
    void Start() override { g_events.push_back(label + ".Start"); }
    void Update() override { g_events.push_back(label + ".Update"); }
    void LateUpdate() override { g_events.push_back(label + ".LateUpdate"); }
    void FixedUpdate() override { g_events.push_back(label + ".FixedUpdate"); }
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
};

// Spawns a labelled probe: Awake and OnEnable run inside AddComponent, before the label is set.
Probe* Spawn(World& w, const std::string& label, Transform* parent = nullptr) {
    auto* p = w.CreateGameObject(label, parent)->AddComponent<Probe>();
    p->label = label;
    return p;
}

// Adds one probe from inside an Update. The flag limits it to a single probe, since Update runs
// again in the next frame.
struct Spawner : Component {
    bool done = false;
    void Update() override {
        if (done) return;
        done = true;
        Spawn(world(), "late");
    }
};

struct FrameOrder : ::testing::Test {
    void SetUp() override { g_events.clear(); }
};
}  // namespace

HS_TEST_COMPONENT_NAMED(Probe, "FrameOrderProbe") {
    t.field("label", &Probe::label);
}
HS_TEST_COMPONENT_NAMED(Spawner, "FrameOrderSpawner") {}

TEST_F(FrameOrder, StartBeforeFirstUpdateAndLateUpdateAfterEveryUpdate) {
    World w;
    Spawn(w, "a");
    Spawn(w, "b");
    g_events.clear();
    w.time.fixedDeltaTime = 1.0f;  // no fixed step in this frame
    w.Step(1 / 60.f);
    // Each phase finishes for both probes before the next begins, so b.Start comes ahead of
    // a.Update; within a phase the order is that of creation.
    std::vector<std::string> expect = {"a.Start",  "b.Start",      "a.Update",
                                       "b.Update", "a.LateUpdate", "b.LateUpdate"};
    EXPECT_EQ(g_events, expect);
}

TEST_F(FrameOrder, FixedUpdateRunsOncePerFixedStepAndNeverWhileFrozen) {
    World w;
    Spawn(w, "a");
    // A step of zero length gets Start out of the way without adding game time, so the six frames
    // below begin from zero.
    w.Step(0.0f);  // Start
    auto fixedCount = [] {
        return std::count(g_events.begin(), g_events.end(), std::string("a.FixedUpdate"));
    };
    g_events.clear();
    for (int i = 0; i < 6; ++i) w.Step(1 / 60.f);  // 0.1 s = 5 fixed steps of 0.02
    EXPECT_EQ(fixedCount(), 5);
    g_events.clear();
    w.time.timeScale = 0;
    for (int i = 0; i < 60; ++i) w.Step(1 / 60.f);
    EXPECT_EQ(fixedCount(), 0);
}

TEST_F(FrameOrder, DeactivatedParentDeactivatesSubtreeAndChildWakesWhenFirstActive) {
    World w;
    Probe* parent = Spawn(w, "p");
    GameObject* child = w.CreateGameObject("c", &parent->transform());
    child->SetActive(false);
    // On an inactive object AddComponent does not run Awake, so the label is in place by the time
    // c's hooks are logged.
    child->AddComponent<Probe>()->label = "c";
    EXPECT_TRUE(std::find(g_events.begin(), g_events.end(), ".Awake") != g_events.end());
    g_events.clear();
    parent->gameObject().SetActive(false);
    child->SetActive(true);  // still inactive in the hierarchy: no Awake yet
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.OnDisable"}));
    parent->gameObject().SetActive(true);
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"p.OnDisable", "p.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(FrameOrder, DestroyHappensAtTheEndOfTheFrameAndAfterADelay) {
    World w;
    Probe* a = Spawn(w, "a");
    Probe* b = Spawn(w, "b");
    w.Step(1 / 60.f);
    Ref<GameObject> ra = &a->gameObject();
    Ref<GameObject> rb = &b->gameObject();
    w.Destroy(&a->gameObject());
    w.Destroy(&b->gameObject(), 0.5f);
    EXPECT_TRUE(ra) << "still present until the end of the frame";
    g_events.clear();
    w.Step(1 / 60.f);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    // a was destroyed at the end of the frame it was marked in: it never updates again.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), std::string("a.Update")), 0);
    // With these, 28 steps since the Destroy call make 0.467 s, so b must still be there; three
    // more make 0.517 s and it must be gone.
    for (int i = 0; i < 27; ++i) w.Step(1 / 60.f);
    EXPECT_TRUE(rb) << "0.5 s not yet over";
    for (int i = 0; i < 3; ++i) w.Step(1 / 60.f);
    EXPECT_FALSE(rb);
    EXPECT_EQ(g_events.back(), "b.OnDestroy");
}

TEST_F(FrameOrder, ComponentsAddedDuringUpdateStartNextFrame) {
    World w;
    w.CreateGameObject("s")->AddComponent<Spawner>();
    w.Step(1 / 60.f);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), std::string("late.Update")), 0);
    w.Step(1 / 60.f);
    // Spawner's probe gets its label within the same Update that creates it, so its Start and
    // Update in the second frame are logged under "late".
    auto start = std::find(g_events.begin(), g_events.end(), "late.Start");
    auto update = std::find(g_events.begin(), g_events.end(), "late.Update");
    ASSERT_NE(start, g_events.end());
    EXPECT_LT(start, update);
}
