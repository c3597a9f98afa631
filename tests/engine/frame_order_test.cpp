#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"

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
    void OnDisable() override { g_events.push_back(label + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(label + ".OnDestroy"); }
};
}  // namespace

HS_COMPONENT(Probe) {
    t.field("label", &Probe::label);
}

TEST(FrameOrder, AwakeAtOnceStartBeforeFirstUpdateLateAfterAllUpdates) {
    g_events.clear();
    World w;
    auto* a = w.CreateGameObject("a")->AddComponent<Probe>();
    a->label = "a";
    auto* b = w.CreateGameObject("b")->AddComponent<Probe>();
    b->label = "b";
    w.Step(1 / 60.f);
    std::vector<std::string> expect = {".Awake",       ".OnEnable",   ".Awake",   ".OnEnable",
                                       "a.Start",      "b.Start",     "a.Update", "b.Update",
                                       "a.LateUpdate", "b.LateUpdate"};
    // Awake ran with an empty label: it is called inside AddComponent, before the field was set.
    EXPECT_EQ(g_events, expect);
}
