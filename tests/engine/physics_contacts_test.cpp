// Contact callbacks through the real frame loop: which pairs report, in which order, and what
// happens when callbacks switch things off.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

// Shared by all ContactLogs, in call order, so comparing it checks the order of reports as well as
// their content.
std::vector<std::string> g_contacts;

// Logs every contact hook as "<object> <hook> <other object>".
struct ContactLog : Component {
    // Optional reaction to a hook. Note runs it after writing the line, so a listener that
    // switches itself off or destroys things here is still on record as having been called.
    std::function<void(ContactLog&, const char*, Collider&)> react;
    // A copy of the last enter, readable after the step has ended. Exits leave it alone. There is
    // no hook for a lasting solid contact, so a body at rest adds no lines.
    Collision lastCollision;
    std::string label;  // in place of the object's name, to tell two listeners apart
    void Note(const char* hook, Collider& other) {
        g_contacts.push_back((label.empty() ? gameObject().name : label) + " " + hook + " " +
                             other.gameObject().name);
        if (react) react(*this, hook, other);
    }
    void OnTriggerEnter(Collider& o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        lastCollision = c;
        Note("CollisionEnter", *c.collider);
    }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }
};

// Has to equal the world's fixed step: Step(kFixed) must run one fixed step and Step(2 * kFixed)
// two, or the stay counts below no longer hold.
constexpr float kFixed = 0.02f;

// One frame of exactly one fixed step; returns what was reported during it.
std::vector<std::string> Frame(World& w) {
    // Clearing first keeps earlier frames out of the result. The lines are returned by value, so a
    // later Frame does not change them.
    g_contacts.clear();
    w.Step(kFixed);
    return g_contacts;
}

// Has no Rigidbody, so such a box reports only when the other side can move. Callers that need a
// body add one.
GameObject* Box(World& w, const char* name, Vector3 pos, Vector3 size, bool trigger) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(pos);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    go->AddComponent<ContactLog>();
    return go;
}

// The kinematic flag has no effect unless withBody is true. Gravity is switched off on the body,
// so a test that wants its ball to fall must turn it on or add a Rigidbody of its own.
GameObject* Ball(World& w, const char* name, Vector3 pos, float radius, bool withBody,
                 bool kinematic = true) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<SphereCollider>()->radius = radius;
    if (withBody) {
        auto* rb = go->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        rb->useGravity = false;
    }
    go->AddComponent<ContactLog>();
    return go;
}

using Lines = std::vector<std::string>;

}  // namespace

HS_TEST_COMPONENT(ContactLog) {}

TEST(PhysicsContacts, TriggerEnterStayEachFixedStepThenExitOnBothSides) {
    World w;
    GameObject* gate = Box(w, "gate", {0, 0, 0}, {2, 2, 2}, true);
    // The ball ends at x = -4.5 and the gate begins at -1, so the first frame has nothing to
    // report.
    GameObject* runner = Ball(w, "runner", {-5, 0, 0}, 0.5f, true);
    EXPECT_EQ(Frame(w), Lines{});
    runner->transform().SetPosition({0, 0, 0});
    EXPECT_EQ(Frame(w), (Lines{"gate TriggerEnter runner", "runner TriggerEnter gate"}));
    EXPECT_EQ(Frame(w), (Lines{"gate TriggerStay runner", "runner TriggerStay gate"}));
    // The ball now covers x = 0.4 to 1.4 and still overlaps the gate, which ends at 1. Moving
    // within a trigger is a stay, not an exit and a new enter.
    runner->transform().SetPosition({0.9f, 0, 0});
    EXPECT_EQ(Frame(w), (Lines{"gate TriggerStay runner", "runner TriggerStay gate"}));
    // Two fixed steps in one frame: one stay each.
    g_contacts.clear();
    // Two steps times two sides make four lines.
    w.Step(2 * kFixed);
    EXPECT_EQ(g_contacts.size(), 4u);
    runner->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Frame(w), (Lines{"gate TriggerExit runner", "runner TriggerExit gate"}));
    EXPECT_EQ(Frame(w), Lines{});
    (void)gate;
}

TEST(PhysicsContacts, PairsWithoutRigidBodyOrControllerNeverReport) {
    World w;
    // All three shapes overlap one another, and still nothing is reported, because none of them
    // has a body or a controller.
    Box(w, "trigger", {0, 0, 0}, {2, 2, 2}, true);
    Box(w, "wall", {0.5f, 0, 0}, {1, 1, 1}, false);
    Ball(w, "static ball", {0, 0, 0}, 0.5f, false);
    EXPECT_EQ(Frame(w), Lines{});
    EXPECT_EQ(Frame(w), Lines{});
}

TEST(PhysicsContacts, KinematicBodiesReportTriggersButNoSolidContactsWithoutADynamicSide) {
    World w;
    Box(w, "ground", {0, 0, 0}, {4, 1, 4}, false);
    // The ball's underside is at y = 0, inside the ground whose top is at 0.5, and the two balls
    // overlap too. These solid pairs stay silent because neither side is dynamic.
    Ball(w, "kinematic", {0, 0.5f, 0}, 0.5f, true, true);
    Ball(w, "other kinematic", {0.3f, 0.5f, 0}, 0.5f, true, true);
    EXPECT_EQ(Frame(w), Lines{});
    // Two balls times two sides give the four lines. The zone also overlaps the ground, but that
    // pair has no body at all.
    Box(w, "zone", {0, 0.5f, 0}, {1, 1, 1}, true);
    Lines got = Frame(w);
    EXPECT_EQ(got.size(), 4u);  // both kinematic balls with the zone, nothing with the ground
    for (const std::string& line : got) EXPECT_NE(line.find("zone"), std::string::npos) << line;
}

TEST(PhysicsContacts, FallingBodyEntersAndLeavesSolidContact) {
    World w;
    GameObject* ground = Box(w, "ground", {0, -0.5f, 0}, {10, 1, 10}, false);
    GameObject* ball = Ball(w, "ball", {0, 0.6f, 0}, 0.5f, true, false);
    auto* rb = ball->GetComponent<Rigidbody>();
    rb->useGravity = true;
    // At 5 m/s the ball covers 0.1 m a step, just the gap under it, so it lands within the first
    // few of the ten frames. Gravity then holds it down, and the resting contact must not report
    // another enter.
    rb->SetVelocity({0, -5, 0});
    Lines all;
    for (int i = 0; i < 10; ++i)
        for (auto& line : Frame(w)) all.push_back(line);
    // An assertion that stops the test, since the checks below read the collisions stored by these
    // two calls.
    ASSERT_EQ(all, (Lines{"ground CollisionEnter ball", "ball CollisionEnter ground"}));
    const Collision& seenByBall = ball->GetComponent<ContactLog>()->lastCollision;
    EXPECT_EQ(seenByBall.gameObject, ground);
    // The ground has no Rigidbody, so the ball is given none for the other side.
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_GT(seenByBall.normal.y, 0.9f);            // from the ground towards the ball
    // Velocity of the other side minus one's own: 0 - (-5) = 5, less whatever the tolerance has to
    // absorb.
    EXPECT_GT(seenByBall.relativeVelocity.y, 4.0f);  // the ground comes up at the ball
    const Collision& seenByGround = ground->GetComponent<ContactLog>()->lastCollision;
    EXPECT_EQ(seenByGround.rigidbody, rb);
    // Each side gets the normal pointing towards itself, so the ground sees the ball's normal
    // reversed.
    EXPECT_LT(seenByGround.normal.y, -0.9f);
    EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.05f);  // resting on the ground

    // With gravity off the ball keeps its 20 m/s and rises 0.4 m a step, so three frames are
    // enough to part the two and to show that the exit comes once.
    rb->useGravity = false;
    rb->SetVelocity({0, 20, 0});
    all.clear();
    for (int i = 0; i < 3; ++i)
        for (auto& line : Frame(w)) all.push_back(line);
    EXPECT_EQ(all, (Lines{"ground CollisionExit ball", "ball CollisionExit ground"}));
}

TEST(PhysicsContacts, SwitchedOffCollidersLeaveWithoutExit) {
    // Each way a collider can leave the world: its pairs are dropped, no exit on either side.
    struct Case {
        const char* name;
        std::function<void(World&, GameObject* zone, GameObject* runner)> leave;
    };
    const Case cases[] = {
        {"deactivate runner", [](World&, GameObject*, GameObject* r) { r->SetActive(false); }},
        {"disable runner collider",
         [](World&, GameObject*, GameObject* r) {
             r->GetComponent<Collider>()->SetEnabled(false);
         }},
        {"destroy runner", [](World& w, GameObject*, GameObject* r) { w.Destroy(r); }},
        {"destroy runner collider",
         [](World& w, GameObject*, GameObject* r) { w.Destroy(r->GetComponent<Collider>()); }},
        {"deactivate zone", [](World&, GameObject* z, GameObject*) { z->SetActive(false); }},
        {"disable zone collider",
         [](World&, GameObject* z, GameObject*) {
             z->GetComponent<Collider>()->SetEnabled(false);
         }},
        {"destroy zone", [](World& w, GameObject* z, GameObject*) { w.Destroy(z); }},
        {"ignore their layers",
         [](World& w, GameObject*, GameObject*) { Physics::IgnoreLayerCollision(w, 8, 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* zone = Box(w, "zone", {0, 0, 0}, {2, 2, 2}, true);
        // The layers matter only to the last case, which makes 8 and 9 ignore each other while the
        // pair is touching.
        zone->layer = 8;
        GameObject* runner = Ball(w, "runner", {0, 0, 0}, 0.5f, true);
        runner->layer = 9;
        // The runner starts inside the zone, so the pair enters at once. The stay in the next
        // frame proves that it is being tracked before it is broken up.
        ASSERT_EQ(Frame(w).size(), 2u);  // enter
        ASSERT_EQ(Frame(w).size(), 2u);  // stay
        c.leave(w, zone, runner);
        // The first frame would show an exit sent at the change, the second one that came late.
        EXPECT_EQ(Frame(w), Lines{});
        EXPECT_EQ(Frame(w), Lines{});
    }
}

TEST(PhysicsContacts, TriggerTouchesCarryOnWhileTheirObjectsAreRebuilt) {
    // Each change takes a touching pair's objects out of the physics world and puts them back,
    // or moves the pair between the two ways it is tested: the touch goes on, with a stay at
    // every step and no exit or enter in between.
    struct Case {
        const char* name;
        std::function<void(World&, GameObject* zone, GameObject* runner)> change;
    };
    // Layer 10 still collides with the runner's layer 9, and nothing here is on layer 11, so
    // neither change gives the pair a reason to part.
    const Case cases[] = {
        {"zone moves to a layer that still collides",
         [](World&, GameObject* z, GameObject*) { z->layer = 10; }},
        {"the layer matrix changes elsewhere",
         [](World& w, GameObject*, GameObject*) { Physics::IgnoreLayerCollision(w, 8, 11); }},
        {"runner's body gains a far collider, then loses it",
         [](World& w, GameObject*, GameObject* r) {
             GameObject* far = w.CreateGameObject("far", &r->transform());
             // Ten metres away and outside the zone's radius of 2, so the new collider alters the
             // runner's body without making a touch of its own.
             far->transform().SetLocalPosition({10, 0, 0});
             far->AddComponent<BoxCollider>();
             g_contacts.clear();
             // Steps while the extra collider exists, so that gaining it and losing it are taken
             // in by different steps.
             w.Step(kFixed);
             EXPECT_EQ(g_contacts, (Lines{"zone TriggerStay runner", "runner TriggerStay zone"}));
             // The frames after this call check the second half of the case, the loss of the
             // collider.
             w.Destroy(far);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* zone = Ball(w, "zone", {0, 0, 0}, 2, false);
        zone->GetComponent<Collider>()->isTrigger = true;
        zone->layer = 8;
        GameObject* runner = Ball(w, "runner", {0, 0, 0}, 0.5f, true);
        runner->layer = 9;
        ASSERT_EQ(Frame(w), (Lines{"zone TriggerEnter runner", "runner TriggerEnter zone"}));
        c.change(w, zone, runner);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(Frame(w), (Lines{"zone TriggerStay runner", "runner TriggerStay zone"}));
        // The exit is the final proof that the pair was kept: a pair dropped without notice would
        // report nothing here.
        runner->transform().SetPosition({5, 0, 0});
        EXPECT_EQ(Frame(w), (Lines{"zone TriggerExit runner", "runner TriggerExit zone"}));
    }
}

TEST(PhysicsContacts, SwitchedOffComponentsStillHearTheirObjectsContacts) {
    World w;
    GameObject* zone = Box(w, "zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->GetComponent<ContactLog>()->SetEnabled(false);
    GameObject* runner = Ball(w, "runner", {-5, 0, 0}, 0.5f, true);
    // A second listener on the same object. Without the label its lines would look just like those
    // of the first.
    auto* off = runner->AddComponent<ContactLog>();
    off->label = "runner off";
    off->SetEnabled(false);
    Frame(w);
    runner->transform().SetPosition({0, 0, 0});
    // The zone was made before the runner, so it comes first; the runner's two listeners follow in
    // the order they were added.
    EXPECT_EQ(Frame(w), (Lines{"zone TriggerEnter runner", "runner TriggerEnter zone",
                               "runner off TriggerEnter zone"}));
    EXPECT_EQ(Frame(w), (Lines{"zone TriggerStay runner", "runner TriggerStay zone",
                               "runner off TriggerStay zone"}));
    runner->transform().SetPosition({5, 0, 0});
    EXPECT_EQ(Frame(w), (Lines{"zone TriggerExit runner", "runner TriggerExit zone",
                               "runner off TriggerExit zone"}));

    // Solid contacts too.
    GameObject* ground = Box(w, "ground", {20, -0.5f, 0}, {10, 1, 10}, false);
    ground->GetComponent<ContactLog>()->SetEnabled(false);
    auto* rb = runner->GetComponent<Rigidbody>();
    // The ground has no body, so the runner has to become dynamic for a solid contact to be
    // reported. Gravity is still off, and the velocity set below brings it down.
    rb->isKinematic = false;
    runner->transform().SetPosition({20, 0.6f, 0});
    rb->SetVelocity({0, -5, 0});
    Lines all;
    for (int i = 0; i < 10; ++i)
        for (auto& line : Frame(w)) all.push_back(line);
    // Here the runner is the older object, so its two lines come before the ground's.
    EXPECT_EQ(all, (Lines{"runner CollisionEnter ground", "runner off CollisionEnter ground",
                          "ground CollisionEnter runner"}));
}

TEST(PhysicsContacts, ReactivatedColliderEntersAgain) {
    World w;
    Box(w, "zone", {0, 0, 0}, {2, 2, 2}, true);
    GameObject* runner = Ball(w, "runner", {0, 0, 0}, 0.5f, true);
    Frame(w);
    runner->SetActive(false);
    // A step without the runner drops the pair, with no exit. When it comes back in the same place
    // the touch counts as new: enter, not stay.
    Frame(w);
    runner->SetActive(true);
    EXPECT_EQ(Frame(w), (Lines{"zone TriggerEnter runner", "runner TriggerEnter zone"}));
}

TEST(PhysicsContacts, IgnoredLayersNeitherTouchNorReport) {
    World w;
    Physics::IgnoreLayerCollision(w, 8, 9);
    Box(w, "ground", {0, -0.5f, 0}, {10, 1, 10}, false)->layer = 9;
    // Made without a body because Ball would switch gravity off; the Rigidbody added below keeps
    // its default gravity.
    GameObject* ball = Ball(w, "ball", {0, 1, 0}, 0.5f, false);
    ball->layer = 8;
    auto* rb = ball->AddComponent<Rigidbody>();
    Lines all;
    for (int i = 0; i < 50; ++i)
        for (auto& line : Frame(w)) all.push_back(line);
    EXPECT_EQ(all, Lines{});
    // One second of free fall is about 4.9 m, from y = 1 to about -3.9, so -2 is reached only if
    // the ground does not hold the ball.
    EXPECT_LT(rb->position().y, -2.0f);  // fell through
    // Asked with the layers swapped: the setting holds for the pair in either order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(w, 9, 8));
}

TEST(PhysicsContacts, ChildCollidersReportToTheirObjectAndTheBodysObject) {
    World w;
    Box(w, "zone", {0, 0, 0}, {2, 2, 2}, true);
    Box(w, "wall", {0, 0, 3}, {2, 2, 1}, false);
    GameObject* body = w.CreateGameObject("body");
    body->transform().SetPosition({0, 0, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->useGravity = false;
    body->AddComponent<ContactLog>();
    GameObject* hull = w.CreateGameObject("hull", &body->transform());
    hull->AddComponent<SphereCollider>()->radius = 0.5f;
    hull->AddComponent<ContactLog>();
    GameObject* nose = w.CreateGameObject("nose", &body->transform());
    // The nose covers z = 1.4 to 2.6: it reaches 0.1 m into the wall, which begins at 2.5, and
    // stays clear of the zone, which ends at 1. The hull touches the zone alone, so there are
    // exactly two touches to tell apart.
    nose->transform().SetLocalPosition({0, 0, 2});
    nose->AddComponent<SphereCollider>()->radius = 0.6f;
    nose->AddComponent<ContactLog>();
    // Found through the parent, and already before the first step.
    EXPECT_EQ(hull->GetComponent<Collider>()->attachedRigidbody(), rb);

    Lines got = Frame(w);
    // Sorted because this test is about who is told, not in which order.
    std::sort(got.begin(), got.end());
    // Three lines per touch: the child with the collider, the body's object above it, and the
    // other side. The other side is given the child's collider, so it names "hull" or "nose" and
    // not "body".
    EXPECT_EQ(got, (Lines{"body CollisionEnter wall", "body TriggerEnter zone",
                          "hull TriggerEnter zone", "nose CollisionEnter wall",
                          "wall CollisionEnter nose", "zone TriggerEnter hull"}));
}

TEST(PhysicsContacts, ChildCollidersFollowTheRigidBodiesComingAndGoingAboveThem) {
    // A ball on a child of "holder" (which has a kinematic body) sits in a trigger zone. The
    // holder's body is destroyed; what the ball moves with then decides whether the pair
    // reports.
    struct Case {
        const char* name;
        bool bodyFurtherUp;  // "root", above the holder, has a body too
        bool movedOutFirst;  // the ball moves to "elsewhere" before the body goes
        Lines bodysLastFrame, afterwards;
    };
    // What a touch that goes on reports in one frame. The cases differ in whether it is seen in
    // the frame that removes the body and in the frame after.
    const Lines stays{"zone TriggerStay ball", "ball TriggerStay zone"};
    const Case cases[] = {
        {"nothing moves it any more", false, false, stays, {}},
        {"the body further up takes it", true, false, stays, stays},
        {"it moved out of the holder first", false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        // The zone has no body, so whether the pair reports depends on the ball's side alone.
        Ball(w, "zone", {0, 0, 0}, 2, false)->GetComponent<Collider>()->isTrigger = true;
        GameObject* root = w.CreateGameObject("root");
        GameObject* holder = w.CreateGameObject("holder", &root->transform());
        GameObject* elsewhere = w.CreateGameObject("elsewhere");
        GameObject* ball = Ball(w, "ball", {0, 0, 0}, 0.5f, false);
        ball->transform().SetParent(&holder->transform());
        // The holder gets a body in all cases, the root only where the case asks for it. With both
        // present the holder's, being nearer, is the one the ball moves with until it is
        // destroyed.
        for (GameObject* carrier : {root, holder})
            if (carrier == holder || c.bodyFurtherUp) {
                auto* rb = carrier->AddComponent<Rigidbody>();
                rb->isKinematic = true;
                rb->useGravity = false;
            }
        ASSERT_EQ(Frame(w), (Lines{"zone TriggerEnter ball", "ball TriggerEnter zone"}));
        // Out of the holder there is no body above the ball, so the pair falls silent in this very
        // frame, although the holder's body still exists.
        if (c.movedOutFirst) ball->transform().SetParent(&elsewhere->transform());
        w.Destroy(holder->GetComponent<Rigidbody>());
        EXPECT_EQ(Frame(w), c.bodysLastFrame);  // it goes when the frame ends
        // With the root's body taking over, the touch goes on as a stay, with no exit or new enter
        // at the change.
        EXPECT_EQ(Frame(w), c.afterwards);
        // The search goes upwards from the ball to the nearest body left, and gives null if there
        // is none.
        EXPECT_EQ(ball->GetComponent<Collider>()->attachedRigidbody(),
                  c.bodyFurtherUp ? root->GetComponent<Rigidbody>() : nullptr);
        // A body where the ball now hangs makes it a mover again.
        if (!c.bodyFurtherUp) {
            // The parent is the holder or "elsewhere", depending on the case. The old pair was
            // dropped without an exit, so the touch starts again with an enter.
            ball->transform().parent()->gameObject().AddComponent<Rigidbody>()->isKinematic = true;
            EXPECT_EQ(Frame(w), (Lines{"zone TriggerEnter ball", "ball TriggerEnter zone"}));
        }
    }
}

TEST(PhysicsContacts, BothSidesHearAContactEvenWhenTheFirstSwitchesItselfOff) {
    World w;
    // Made first, so its side is called first.
    GameObject* pickup = Box(w, "pickup", {0, 0, 0}, {0.5f, 0.5f, 0.5f}, true);
    pickup->GetComponent<ContactLog>()->react = [](ContactLog& self, const char*, Collider&) {
        self.gameObject().SetActive(false);
    };
    Ball(w, "player", {0, 0, 0}, 0.5f, true);
    // The player hears of the touch although the pickup is inactive by then: switching off one
    // side during its call does not take the report from the other.
    EXPECT_EQ(Frame(w), (Lines{"pickup TriggerEnter player", "player TriggerEnter pickup"}));
    // No exit follows, since the pickup's collider has left the world.
    EXPECT_EQ(Frame(w), Lines{});
}

TEST(PhysicsContacts, CallbacksMayDestroyAndSwitchOffWhatTheyTouch) {
    World w;
    // Made before the pickups, so the player is called first in each of the three pairs.
    GameObject* player = Ball(w, "player", {0, 0, 0}, 1.0f, true);
    // Made out of name order: reports follow instance ids (creation), not names or addresses.
    const char* names[] = {"pickup c", "pickup a", "pickup b"};
    for (int i = 0; i < 3; ++i) {
        // Centres at x = -0.3, 0 and 0.3 put all three inside the player's radius of 1, so the
        // three enters fall in the same step.
        GameObject* p = Box(w, names[i], {0.3f * float(i - 1), 0, 0}, {0.5f, 0.5f, 0.5f}, true);
        p->GetComponent<ContactLog>()->react = [](ContactLog& self, const char*, Collider&) {
            self.gameObject().SetActive(false);
        };
    }
    // The player destroys what it touches and switches its own collider off at the second.
    int touched = 0;
    // Captures the world and the counter by reference; both are locals that outlive the frames run
    // below.
    player->GetComponent<ContactLog>()->react = [&](ContactLog& self, const char*, Collider& o) {
        w.Destroy(&o.gameObject());
        // In turn: at c the player logs and destroys it, so c is silent. At a the same happens,
        // the count reaches 2 and the player's collider goes off. At b the player is silent, and b
        // logs the touch and deactivates itself.
        if (++touched == 2) self.GetComponent<Collider>()->SetEnabled(false);
    };
    // Objects marked for destruction hear nothing more; the switched-off player neither, but
    // the last pickup still hears of the contact that happened.
    EXPECT_EQ(Frame(w), (Lines{"player TriggerEnter pickup c", "player TriggerEnter pickup a",
                               "pickup b TriggerEnter player"}));
    // Neither the destroyed nor the switched-off objects send an exit afterwards.
    EXPECT_EQ(Frame(w), Lines{});
    EXPECT_EQ(Frame(w), Lines{});
}

TEST(PhysicsContacts, FastSmallContinuousShotHitsACapsule) {
    struct Case {
        const char* name;
        bool controller;
        CollisionDetectionMode mode;
        bool hits;
    };
    const Case cases[] = {
        {"capsule collider, continuous", false, CollisionDetectionMode::Continuous, true},
        {"character controller, continuous", true, CollisionDetectionMode::Continuous, true},
        {"capsule collider, discrete tunnels", false, CollisionDetectionMode::Discrete, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        GameObject* soldier = w.CreateGameObject("soldier");
        soldier->transform().SetPosition({0, 1, 0});
        if (c.controller)
            soldier->AddComponent<CharacterController>();
        else
            soldier->AddComponent<CapsuleCollider>();
        soldier->AddComponent<ContactLog>();
        // At 200 m/s the shot moves 4 m a step: z = -10.3, -6.3, -2.3, 1.7. The soldier at z = 0
        // lies between two of these positions, so testing positions alone misses it, and only a
        // test along the path finds it.
        GameObject* shot = Ball(w, "shot", {0, 1, -10.3f}, 0.1f, true, false);
        auto* rb = shot->GetComponent<Rigidbody>();
        rb->collisionDetectionMode = c.mode;
        // An impulse is divided by the mass, so multiplying by it here gives 200 m/s whatever the
        // default mass is.
        rb->AddForce({0, 0, 200 * rb->mass}, ForceMode::Impulse);
        Lines all;
        for (int i = 0; i < 10; ++i)
            for (auto& line : Frame(w)) all.push_back(line);
        if (c.hits) {
            // At least two, not exactly two: the shot may part from the soldier again within the
            // ten frames and add lines. The assertion also guards the indexing below.
            ASSERT_GE(all.size(), 2u);
            EXPECT_EQ(all[0], "soldier CollisionEnter shot");
            EXPECT_EQ(all[1], "shot CollisionEnter soldier");
            EXPECT_LT(rb->position().z, 0.0f);  // stopped in front of the soldier
        } else {
            EXPECT_EQ(all, Lines{});
            // Unhindered, ten steps carry the shot 40 m, to about z = 29.7.
            EXPECT_GT(rb->position().z, 5.0f);
        }
    }
}
