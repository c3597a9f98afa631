// The character controller: sliding, standing, steps, and setting off triggers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

// Filled by all TriggerLogs in the order they are called. A test clears it before the step it
// examines.
std::vector<std::string> g_triggers;

// Writes "<own object> enter|exit <other object>". Slabs and walkers both carry one, so a touch
// between them gives two lines.
struct TriggerLog : Component {
    void OnTriggerEnter(Collider& o) override {
        g_triggers.push_back(gameObject().name + " enter " + o.gameObject().name);
    }
    void OnTriggerExit(Collider& o) override {
        g_triggers.push_back(gameObject().name + " exit " + o.gameObject().name);
    }
};

// The position is the middle of the box, so a slab's top is at center.y + size.y / 2. Without a
// Rigidbody it stays where it is put.
GameObject* Slab(World& w, const char* name, Vector3 center, Vector3 size, bool trigger = false) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(center);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    go->AddComponent<TriggerLog>();
    return go;
}

// A 2 m tall character standing on the ground plane y = 0 (its pivot at its feet).
CharacterController* Walker(World& w, Vector3 feet) {
    GameObject* go = w.CreateGameObject("walker");
    // The 0.02 m lift starts the capsule clear of the ground. Tests that need it grounded first
    // make a small downward move.
    go->transform().SetPosition(feet + Vector3(0, 0.02f, 0));
    auto* cc = go->AddComponent<CharacterController>();
    cc->center = {0, 1, 0};
    go->AddComponent<TriggerLog>();
    return cc;
}

void Ground(World& w) {
    Slab(w, "ground", {0, -0.5f, 0}, {40, 1, 40});
}

}  // namespace

HS_TEST_COMPONENT(TriggerLog) {}

TEST(PhysicsCharacter, StandsOnGroundAndIsGrounded) {
    World w;
    Ground(w);
    // The feet start at 1.02. The first move ends at 0.52 and touches nothing; the second would
    // end at -1.48 and is cut short by the ground.
    CharacterController* cc = Walker(w, {0, 1, 0});
    EXPECT_EQ(cc->Move({0, -0.5f, 0}), CharacterController::None);  // still in the air
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_EQ(cc->Move({0, -2, 0}), CharacterController::Below);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.02f);
    // It may hover within the tolerance above but must not sink in.
    EXPECT_GE(cc->transform().position().y, 0.0f);
    // Standing still on it, it stays grounded; walking on flat ground hits nothing.
    cc->Move({0, 0, 0});
    EXPECT_TRUE(cc->isGrounded());
    // The slight downward part is what meets the ground and gives Below; an equal comparison also
    // rules out Sides.
    EXPECT_EQ(cc->Move({1, -0.01f, 0}), CharacterController::Below);
    EXPECT_NEAR(cc->transform().position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(cc->transform().position().y, 0.0f, 0.02f);
}

TEST(PhysicsCharacter, SlidesAlongAWallWithoutPassingThrough) {
    World w;
    Ground(w);
    Slab(w, "wall", {0, 1.5f, 1.5f}, {20, 3, 1});  // its face at z = 1
    CharacterController* cc = Walker(w, {0, 0, 0});
    cc->Move({0, -0.1f, 0});
    for (int i = 0; i < 10; ++i) {
        // Without the wall, z would reach 3.0. With a radius of 0.5 the pivot must stop at z =
        // 0.5, which the second move already reaches (0.3, then 0.6 cut short). Checking for Sides
        // from i = 3 leaves some margin.
        auto flags = cc->Move({0.3f, -0.05f, 0.3f});
        Vector3 p = cc->transform().position();
        EXPECT_LE(p.z, 1.0f - 0.5f + 1e-3f) << "step " << i;
        if (i > 2) {
            EXPECT_TRUE(flags & CharacterController::Sides) << "step " << i;
        }
    }
    Vector3 p = cc->transform().position();
    EXPECT_GT(p.x, 2.5f);  // kept moving along the wall
    EXPECT_NEAR(p.z, 0.5f, 0.03f);
    EXPECT_TRUE(cc->isGrounded());
    // Straight at it, far: stops in front.
    cc->Move({0, 0, 10});
    EXPECT_LE(cc->transform().position().z, 0.5f + 1e-3f);
    EXPECT_NEAR(cc->transform().position().x, p.x, 1e-3f);
}

TEST(PhysicsCharacter, ClimbsLowStepsOnlyAndIgnoresTriggers) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    for (Case c : {Case{0.2f, true}, Case{0.5f, false}}) {
        SCOPED_TRACE(c.stepHeight);
        World w;
        Ground(w);
        // Lifting the centre by half the height puts the step's bottom on the ground. It covers z
        // = 2 to 4, and the fog z = 0.5 to 1.5, so the walker goes through the fog first.
        Slab(w, "step", {0, c.stepHeight / 2, 3}, {4, c.stepHeight, 2});
        Slab(w, "fog", {0, 1, 1}, {4, 2, 1}, /*trigger=*/true);
        CharacterController* cc = Walker(w, {0, 0, 0});
        cc->Move({0, -0.1f, 0});
        // Up to 3.75 m forward: enough to stand on top of the step past z = 3, or to be held at 2
        // - 0.5 = 1.5 by its face. The downward part keeps the walker on whatever is below it.
        for (int i = 0; i < 15; ++i) cc->Move({0, -0.1f, 0.25f});
        Vector3 p = cc->transform().position();
        if (c.climbs) {
            EXPECT_GT(p.z, 3.0f);
            EXPECT_NEAR(p.y, c.stepHeight, 0.02f);
        } else {
            EXPECT_NEAR(p.z, 1.5f, 0.03f);  // against the step's face, through the fog
            EXPECT_NEAR(p.y, 0.0f, 0.02f);
        }
    }
}

TEST(PhysicsCharacter, WalkingIntoATriggerReportsAtTheNextFixedStep) {
    World w;
    Ground(w);
    // The trigger covers z = 2.5 to 3.5. The first move ends in its middle, the second at z = 6,
    // well outside.
    Slab(w, "finish", {0, 1, 3}, {4, 2, 1}, /*trigger=*/true);
    CharacterController* cc = Walker(w, {0, 0, 0});
    w.Step(0.02f);
    g_triggers.clear();
    cc->Move({0, 0, 3});
    EXPECT_NEAR(cc->transform().position().z, 3.0f, 1e-3f);  // triggers do not block
    // Move changes the position but calls no trigger hooks; these wait for the step below.
    EXPECT_TRUE(g_triggers.empty());
    w.Step(0.02f);
    EXPECT_EQ(g_triggers, (std::vector<std::string>{"finish enter walker", "walker enter finish"}));
    g_triggers.clear();
    cc->Move({0, 0, 3});
    w.Step(0.02f);
    EXPECT_EQ(g_triggers, (std::vector<std::string>{"finish exit walker", "walker exit finish"}));
}

TEST(PhysicsCharacter, ReportsVelocityAndScalesWithItsObject) {
    World w;
    Ground(w);
    CharacterController* cc = Walker(w, {0, 0, 0});
    w.Step(0.02f);
    cc->Move({0.1f, 0, 0});
    // The distance moved over the 0.02 s of the step: 5 m/s.
    EXPECT_NEAR(cc->velocity().x, 0.1f / 0.02f, 1e-2f);
    cc->transform().SetLocalScale({2, 2, 2});  // now 4 m tall, radius 1
    Slab(w, "wall", {3.5f, 2, 0}, {1, 4, 4});  // face at x = 3
    cc->Move({5, 0, 0});
    // The face at 3 less the scaled radius of 1. An unscaled radius of 0.5 would let it go on to
    // 2.5.
    EXPECT_NEAR(cc->transform().position().x, 2.0f, 0.03f);
}
