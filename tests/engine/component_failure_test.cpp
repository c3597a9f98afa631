// A component that throws from a hook, a contact callback, a delayed call or a routine costs
// one error line; the frame goes on with every other component.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

struct Faulty : Component {
    std::string failIn;  // the hook that throws
    void Fail(const char* hook) const {
        if (failIn == hook) throw std::runtime_error(std::string("broken ") + hook);
    }
    void Start() override { Fail("Start"); }
    void Update() override { Fail("Update"); }
    void LateUpdate() override { Fail("LateUpdate"); }
    void FixedUpdate() override { Fail("FixedUpdate"); }
    void OnTriggerEnter(Collider&) override { Fail("OnTriggerEnter"); }
    void Boom() { throw std::runtime_error("broken call"); }
    Routine Crash() {
        co_await NextFrame();
        throw std::runtime_error("broken routine");
    }
};

struct Counter : Component {
    int updates = 0;
    int contacts = 0;
    void Update() override { ++updates; }
    void OnTriggerEnter(Collider&) override { ++contacts; }
};

}  // namespace

HS_TEST_COMPONENT_NAMED(Faulty, "FailureTestFaulty") {
    t.op("Boom", &Faulty::Boom);
}
HS_TEST_COMPONENT_NAMED(Counter, "FailureTestCounter") {}

TEST(ComponentFailure, AThrowingComponentIsLoggedAndTheFrameGoesOn) {
    for (const char* hook :
         {"Start", "Update", "LateUpdate", "FixedUpdate", "OnTriggerEnter", "Boom", "routine"}) {
        SCOPED_TRACE(hook);
        World w;
        std::vector<std::string> errors;
        w.log().AddSink([&](LogLevel level, const std::string& text) {
            if (level == LogLevel::Error) errors.push_back(text);
        });
        // The faulty component's object carries a trigger that a moving ball enters, and a
        // healthy listener that must still hear every update and the contact.
        GameObject* zone = w.CreateGameObject("zone");
        zone->AddComponent<BoxCollider>()->isTrigger = true;
        auto* faulty = zone->AddComponent<Faulty>();
        faulty->failIn = hook;
        auto* counter = zone->AddComponent<Counter>();
        GameObject* ball = w.CreateGameObject("ball");
        ball->transform().SetPosition({5, 0, 0});
        ball->AddComponent<SphereCollider>();
        ball->AddComponent<Rigidbody>()->isKinematic = true;

        if (std::string(hook) == "Boom") faulty->Invoke("Boom", 0.01f);
        if (std::string(hook) == "routine") faulty->StartRoutine(faulty->Crash());
        for (int i = 0; i < 3; ++i) w.Step(0.02f);
        ball->transform().SetPosition({0, 0, 0});
        for (int i = 0; i < 3; ++i) w.Step(0.02f);

        EXPECT_EQ(counter->updates, 6);
        EXPECT_EQ(counter->contacts, 1);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find("broken"), std::string::npos) << errors.front();
    }
}
