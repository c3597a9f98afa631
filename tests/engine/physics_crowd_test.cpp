// What a crowded arena leans on: triggers that stand still for many steps, colliders that leave
// and come back between two steps, shots removed in a volley at the end of their frame, the
// rigid body a contact names when an earlier callback of the same step took it away, and the
// cheap bounds query that sight uses before casting its rays.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

std::vector<std::string> g_lines;

struct CrowdLog : Component {
    std::function<void(CrowdLog&, const Collision&)> onHit;
    std::function<void(CrowdLog&)> onDestroy;
    Collision last;
    void Note(const char* hook, Collider& other) {
        g_lines.push_back(gameObject().name + " " + hook + " " + other.gameObject().name);
    }
    void OnTriggerEnter(Collider& o) override { Note("Enter", o); }
    void OnTriggerStay(Collider& o) override { Note("Stay", o); }
    void OnTriggerExit(Collider& o) override { Note("Exit", o); }
    void OnCollisionEnter(const Collision& c) override {
        last = c;
        Note("Hit", *c.collider);
        if (onHit) onHit(*this, c);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
};

// Looks down the shots' path, after the physics of every frame.
struct CrowdWatcher : Component {
    std::string seen;
    void Update() override {
        RaycastHit hit;
        seen = Physics::Raycast(world(), {0, 0, -1}, {0, 0, 1}, &hit, 10) ? hit.gameObject()->name
                                                                          : "none";
    }
};

using Lines = std::vector<std::string>;

Lines Frame(World& w) {
    g_lines.clear();
    w.Step(0.02f);  // one fixed step
    return g_lines;
}

GameObject* Zone(World& w, const char* name, Vector3 at, Vector3 size) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    go->AddComponent<CrowdLog>();
    return go;
}

GameObject* Wall(World& w, const char* name, Vector3 at, Vector3 size) {
    GameObject* go = Zone(w, name, at, size);
    go->GetComponent<BoxCollider>()->isTrigger = false;
    return go;
}

// A kinematic body without gravity, logging its contacts.
void MakeKinematicListener(GameObject* go) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    go->AddComponent<CrowdLog>();
}

// A soldier: a kinematic body with a sphere (a trigger when `trigger`).
GameObject* Soldier(World& w, const char* name, Vector3 at, float radius, bool trigger) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(at);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->radius = radius;
    sphere->isTrigger = trigger;
    MakeKinematicListener(go);
    return go;
}

// A shot: a dynamic ball without gravity.
GameObject* Shot(World& w, const char* name, Vector3 at, float radius) {
    GameObject* go = Soldier(w, name, at, radius, false);
    go->GetComponent<Rigidbody>()->isKinematic = false;
    return go;
}

bool Has(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace

HS_TEST_COMPONENT(CrowdLog) {}
HS_TEST_COMPONENT(CrowdWatcher) {}

TEST(PhysicsCrowd, StandingTriggersReportEveryStepAndNoticeAShapeThatChangesInPlace) {
    World w;
    Zone(w, "zone", {0, 0, 0}, {2, 2, 2});
    GameObject* guard = Soldier(w, "guard", {1.6f, 0, 0}, 0.5f, true);
    Soldier(w, "mate", {1.9f, 0, 0}, 0.5f, false);  // inside the guard's sphere, not the zone
    const Lines standing{"guard Stay mate", "mate Stay guard"};
    EXPECT_EQ(Frame(w), (Lines{"guard Enter mate", "mate Enter guard"}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(w), standing) << "step " << i;
    // Nobody moves, but the guard's sphere grows into the zone and shrinks back out.
    auto* sphere = guard->GetComponent<SphereCollider>();
    sphere->radius = 0.8f;
    Lines grown = Frame(w);
    EXPECT_TRUE(Has(grown, "zone Enter guard"));
    EXPECT_TRUE(Has(grown, "guard Stay mate"));
    EXPECT_TRUE(Has(Frame(w), "zone Stay guard"));
    sphere->radius = 0.5f;
    EXPECT_EQ(Frame(w),
              (Lines{"zone Exit guard", "guard Exit zone", "guard Stay mate", "mate Stay guard"}));
    EXPECT_EQ(Frame(w), standing);
    // Switched to solid where it stands: two kinematic sides report nothing.
    sphere->isTrigger = false;
    EXPECT_EQ(Frame(w), Lines{});
    sphere->isTrigger = true;
    EXPECT_EQ(Frame(w), (Lines{"guard Enter mate", "mate Enter guard"}));
}

TEST(PhysicsCrowd, ColliderSwitchedOffAndOnBetweenTwoStepsEntersAgain) {
    World w;
    Zone(w, "zone", {0, 0, 0}, {2, 2, 2});
    GameObject* runner = Soldier(w, "runner", {0, 0, 0}, 0.5f, false);
    Soldier(w, "other", {0.5f, 0, 0}, 0.5f, false);
    Frame(w);
    EXPECT_EQ(Frame(w).size(), 4u);  // both stay in the zone
    auto* sphere = runner->GetComponent<SphereCollider>();
    sphere->SetEnabled(false);
    sphere->SetEnabled(true);
    const Lines back = Frame(w);
    EXPECT_TRUE(Has(back, "zone Enter runner"));
    EXPECT_TRUE(Has(back, "runner Enter zone"));
    EXPECT_TRUE(Has(back, "zone Stay other"));
    EXPECT_FALSE(Has(back, "zone Stay runner"));
    EXPECT_TRUE(Has(Frame(w), "zone Stay runner"));
}

TEST(PhysicsCrowd, AVolleyGoesOneObjectAfterAnotherAndTheRestKeepTheirContacts) {
    World w;
    Zone(w, "zone", {0, 0, 0}, {20, 2, 2});
    std::vector<GameObject*> shots;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "shot" + std::to_string(i);
        GameObject* s =
            Soldier(w, name.c_str(), {-9.0f + 1.5f * static_cast<float>(i), 0, 0}, 0.3f, false);
        w.CreateGameObject("trail", &s->transform())->AddComponent<CrowdLog>();
        shots.push_back(s);
    }
    Frame(w);
    // The even shots go in one frame, oldest first: each one's OnDestroy sees those before it
    // gone already and those after it still there.
    std::vector<std::string> seen;
    for (int i = 0; i < 12; i += 2) {
        Ref<GameObject> before = i > 0 ? shots[i - 2] : nullptr;
        Ref<GameObject> after = i < 10 ? shots[i + 2] : nullptr;
        shots[i]->GetComponent<CrowdLog>()->onDestroy = [&seen, before, after](CrowdLog& self) {
            seen.push_back(self.gameObject().name + (before ? " before-alive" : "") +
                           (after ? " after-alive" : ""));
        };
        w.Destroy(shots[i]);
    }
    const Lines last = Frame(w);
    EXPECT_EQ(seen, (std::vector<std::string>{"shot0 after-alive", "shot2 after-alive",
                                              "shot4 after-alive", "shot6 after-alive",
                                              "shot8 after-alive", "shot10"}));
    const Lines next = Frame(w);
    for (int i = 0; i < 12; ++i) {
        const std::string line = "zone Stay shot" + std::to_string(i);
        EXPECT_EQ(Has(next, line), i % 2 == 1) << line;
    }
    std::vector<CrowdLog*> logs;
    w.FindObjectsOfType(logs);
    EXPECT_EQ(logs.size(), 1u + 6u * 2u);  // the zone, the odd shots and their trails
}

TEST(PhysicsCrowd, AShotThatHitSomethingStaysInTheWayUntilItsFrameEnds) {
    World w;
    Wall(w, "wall", {0, 0, 3}, {4, 4, 1});
    GameObject* shot = Shot(w, "shot", {0, 0, 0}, 0.25f);
    shot->GetComponent<CrowdLog>()->onHit = [&w](CrowdLog& self, const Collision&) {
        w.Destroy(&self.gameObject());
    };
    auto* rb = shot->GetComponent<Rigidbody>();
    rb->AddForce({0, 0, 10 * rb->mass}, ForceMode::Impulse);
    auto* eye = w.CreateGameObject("eye")->AddComponent<CrowdWatcher>();
    bool hit = false;
    for (int i = 0; i < 30 && !hit; ++i) hit = Has(Frame(w), "shot Hit wall");
    ASSERT_TRUE(hit);
    EXPECT_EQ(eye->seen, "shot");  // looked after the step that doomed it
    Frame(w);
    EXPECT_EQ(eye->seen, "wall");
}

TEST(PhysicsCrowd, ContactNamesNoRigidBodyOnceAnEarlierCallbackRemovedIt) {
    World w;
    GameObject* left = Wall(w, "left", {-0.95f, 0, 0}, {1, 1, 1});
    GameObject* right = Wall(w, "right", {0.95f, 0, 0}, {1, 1, 1});
    GameObject* shot = Shot(w, "shot", {0, 0, 0}, 0.5f);
    // The first wall to hear of the shot takes its rigid body away.
    left->GetComponent<CrowdLog>()->onHit = [&w](CrowdLog&, const Collision& c) {
        if (c.rigidbody) w.Destroy(c.rigidbody);
    };
    Rigidbody* body = shot->GetComponent<Rigidbody>();
    const Lines hits = Frame(w);
    ASSERT_TRUE(Has(hits, "left Hit shot"));
    ASSERT_TRUE(Has(hits, "right Hit shot"));
    EXPECT_EQ(left->GetComponent<CrowdLog>()->last.rigidbody, body);
    EXPECT_EQ(right->GetComponent<CrowdLog>()->last.rigidbody, nullptr);
}

TEST(PhysicsCrowd, SphereBoundsFindEverythingTheSphereFindsAndBoxesNearItOnMaskedLayers) {
    World w;
    auto orb = [&w](const char* name, Vector3 at, float radius, int layer) {
        GameObject* go = w.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->layer = layer;
        go->AddComponent<SphereCollider>()->radius = radius;
        return go;
    };
    orb("touching", {1.2f, 0, 0}, 0.5f, 9);
    orb("corner", {1.3f, 1.3f, 0}, 0.5f, 9);  // its box meets the sphere's box, not the sphere
    orb("far", {3, 0, 0}, 0.5f, 9);
    orb("other layer", {0, 0, 0}, 0.5f, 4);
    // A body whose compound holds one collider on the layer and one off it.
    GameObject* crate = w.CreateGameObject("crate");
    crate->transform().SetPosition({0, -1.2f, 0});
    auto* rb = crate->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    for (int layer : {9, 4}) {
        GameObject* part =
            w.CreateGameObject(layer == 9 ? "crate part" : "crate other part", &crate->transform());
        part->layer = layer;
        part->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    Frame(w);
    auto names = [](const std::vector<Collider*>& found) {
        std::vector<std::string> out;
        for (const Collider* c : found) out.push_back(c->gameObject().name);
        return out;
    };
    std::vector<Collider*> exact, bounds;
    Physics::OverlapSphere(w, {0, 0, 0}, 1.0f, exact, 1 << 9);
    Physics::OverlapSphereBounds(w, {0, 0, 0}, 1.0f, bounds, 1 << 9);
    EXPECT_EQ(names(exact), (std::vector<std::string>{"touching", "crate part"}));
    EXPECT_EQ(names(bounds), (std::vector<std::string>{"touching", "corner", "crate part"}));
    for (Collider* c : exact) EXPECT_NE(std::find(bounds.begin(), bounds.end(), c), bounds.end());
    Physics::OverlapSphereBounds(w, {0, 0, 0}, 1.0f, bounds, 1 << 4);
    EXPECT_EQ(names(bounds), (std::vector<std::string>{"other layer", "crate other part"}));
    Physics::OverlapSphereBounds(w, {0, 0, 0}, -1.0f, bounds);
    EXPECT_TRUE(bounds.empty());
}

namespace {

// A shape on a kinematic body, as a soldier's capsule or trigger sphere, or a crate.
struct EdgeShape {
    const char* kind;   // "sphere", "capsule" or "box"
    float radius;       // spheres and capsules; a box's half size
    float height = 0;   // capsules
    int direction = 1;  // capsules
    Vector3 center{0, 0, 0};
    float rollDegrees = 0;  // the object turned about z
};

GameObject* MakeShape(World& w, const char* name, const EdgeShape& s, Vector3 at, bool trigger) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPositionAndRotation(at, Quat::Euler(0, 0, s.rollDegrees));
    Collider* c = nullptr;
    if (std::string(s.kind) == "box") {
        auto* box = go->AddComponent<BoxCollider>();
        box->size = Vector3{2 * s.radius};
        box->center = s.center;
        c = box;
    } else if (std::string(s.kind) == "sphere") {
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->radius = s.radius;
        sphere->center = s.center;
        c = sphere;
    } else {
        auto* capsule = go->AddComponent<CapsuleCollider>();
        capsule->radius = s.radius;
        capsule->height = s.height;
        capsule->direction = s.direction;
        capsule->center = s.center;
        c = capsule;
    }
    c->isTrigger = trigger;
    MakeKinematicListener(go);
    return go;
}

struct EdgeCase {
    const char* name;
    EdgeShape zone, mate;
    float edge;  // the x distance at which the two surfaces meet
    float y = 0;
};

class TriggerEdges : public ::testing::TestWithParam<EdgeCase> {};

}  // namespace

// Both still, one a trigger: they touch from the moment their shapes overlap, not before, and
// part when they no longer do, whatever the shapes and however they are turned.
TEST_P(TriggerEdges, StillShapesTouchOnlyWhileTheyOverlap) {
    const EdgeCase& e = GetParam();
    World w;
    MakeShape(w, "zone", e.zone, {0, 0, 0}, true);
    GameObject* mate = MakeShape(w, "mate", e.mate, {e.edge + 0.02f, e.y, 0}, false);
    EXPECT_EQ(Frame(w), Lines{});
    EXPECT_EQ(Frame(w), Lines{});
    mate->transform().SetPosition({e.edge - 0.02f, e.y, 0});
    EXPECT_EQ(Frame(w), (Lines{"zone Enter mate", "mate Enter zone"}));
    EXPECT_EQ(Frame(w), (Lines{"zone Stay mate", "mate Stay zone"}));
    mate->transform().SetPosition({e.edge + 0.02f, e.y, 0});
    EXPECT_EQ(Frame(w), (Lines{"zone Exit mate", "mate Exit zone"}));
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsCrowd, TriggerEdges,
    ::testing::Values(
        EdgeCase{"SphereAndSphere", {"sphere", 1.0f}, {"sphere", 0.5f}, 1.5f},
        EdgeCase{"SphereAndUprightCapsule", {"sphere", 1.0f}, {"capsule", 0.5f, 3.0f}, 1.5f},
        EdgeCase{"SphereAndCapsuleAlongX", {"sphere", 1.0f}, {"capsule", 0.5f, 3.0f, 0}, 2.5f},
        // The capsule's lower end at height 0.4: the sphere meets its rounded end.
        EdgeCase{"SphereAtACapsuleEnd", {"sphere", 1.0f}, {"capsule", 0.5f, 3.0f}, 1.44568f, 1.4f},
        EdgeCase{"OffCentreSphere", {"sphere", 1.0f, 0, 1, {0, 2, 0}}, {"sphere", 0.5f}, 1.5f, 2},
        EdgeCase{"RolledCapsuleAndSphere",
                 {"capsule", 0.5f, 3.0f, 1, {0, 0, 0}, 90},
                 {"sphere", 0.5f},
                 2.0f},
        EdgeCase{"CapsuleAndCapsule", {"capsule", 0.5f, 3.0f}, {"capsule", 0.5f, 3.0f}, 1.0f},
        // Leaning 10 degrees towards the other: its upper end comes sin 10 degrees closer.
        EdgeCase{"CapsuleAndLeaningCapsule",
                 {"capsule", 0.5f, 3.0f},
                 {"capsule", 0.5f, 3.0f, 1, {0, 0, 0}, 10},
                 1.173648f},
        EdgeCase{"CapsuleAndCrossingCapsule",
                 {"capsule", 0.5f, 3.0f},
                 {"capsule", 0.5f, 3.0f, 2},
                 1.0f,
                 0.7f},
        EdgeCase{"SphereAndBoxFace", {"sphere", 1.0f}, {"box", 0.5f}, 1.5f},
        // Half a unit up, the box's lower edge is what the sphere meets first.
        EdgeCase{"SphereAndBoxEdge", {"sphere", 1.0f}, {"box", 0.5f}, 1.366025f, 1.0f},
        // Turned 45 degrees, the box meets it with an edge half a diagonal out.
        EdgeCase{
            "SphereAndTurnedBox", {"sphere", 1.0f}, {"box", 0.5f, 0, 1, {0, 0, 0}, 45}, 1.707107f},
        EdgeCase{"BoxAndSphere", {"box", 1.0f}, {"sphere", 0.5f}, 1.5f},
        EdgeCase{
            "OffCentreBoxAndSphere", {"box", 1.0f, 0, 1, {0, 2, 0}}, {"sphere", 0.5f}, 1.5f, 2}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {
struct StayCounter : Component {
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};
}  // namespace

HS_TEST_COMPONENT(StayCounter) {}

// Stays reach whoever listens, also a listener added while the pair stands and one on the
// rigid body's object above the collider.
TEST(PhysicsCrowd, StaysReachListenersAddedLaterAndTheBodysObject) {
    World w;
    GameObject* zone = w.CreateGameObject("zone");
    auto* sphere = zone->AddComponent<SphereCollider>();
    sphere->radius = 1;
    sphere->isTrigger = true;
    GameObject* body = w.CreateGameObject("body");
    body->transform().SetPosition({0.5f, 0, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    rb->useGravity = false;
    GameObject* part = w.CreateGameObject("part", &body->transform());
    part->AddComponent<SphereCollider>()->radius = 0.5f;
    Frame(w);
    Frame(w);
    auto* onZone = zone->AddComponent<StayCounter>();
    Frame(w);
    EXPECT_EQ(onZone->stays, 1);
    auto* onBody = body->AddComponent<StayCounter>();
    Frame(w);
    EXPECT_EQ(onZone->stays, 2);
    EXPECT_EQ(onBody->stays, 1);
    w.Destroy(onZone);
    Frame(w);
    Frame(w);
    EXPECT_EQ(onBody->stays, 3);
}

// A layer of a few colliders is searched member by member, a crowded one through the
// broadphase: both find the same ones, and a collider that changed layer is found on its new
// layer from the next step on.
TEST(PhysicsCrowd, BoundsQueriesOnFewAndOnManyCollidersFindTheSame) {
    for (int crowd : {0, 400}) {
        SCOPED_TRACE(crowd);
        World w;
        auto orb = [&w](std::string name, Vector3 at, int layer) {
            GameObject* go = w.CreateGameObject(std::move(name));
            go->transform().SetPosition(at);
            go->layer = layer;
            go->AddComponent<SphereCollider>()->radius = 0.5f;
            return go;
        };
        // Far away on the same layer: only there to make it crowded.
        for (int i = 0; i < crowd; ++i)
            orb("extra",
                {100.0f + static_cast<float>(i % 20) * 2, 0, static_cast<float>(i / 20) * 2}, 9);
        orb("near", {1.2f, 0, 0}, 9);
        orb("far", {3, 0, 0}, 9);
        GameObject* mover = orb("mover", {0, 1.2f, 0}, 4);
        Frame(w);
        auto names = [&w] {
            std::vector<Collider*> found;
            Physics::OverlapSphereBounds(w, {0, 0, 0}, 1.0f, found, 1 << 9);
            std::vector<std::string> out;
            for (const Collider* c : found) out.push_back(c->gameObject().name);
            return out;
        };
        EXPECT_EQ(names(), (std::vector<std::string>{"near"}));
        mover->layer = 9;
        Frame(w);
        EXPECT_EQ(names(), (std::vector<std::string>{"near", "mover"}));
        w.Destroy(mover);
        Frame(w);
        EXPECT_EQ(names(), (std::vector<std::string>{"near"}));
    }
}

TEST(PhysicsCrowd, FastShotsThroughACrowdStopAtTheFirstSolidInTheirWay) {
    struct Case {
        const char* name;
        Vector3 from, direction;
        const char* hit;
    };
    // Soldiers stand 2 apart at x = 2i, z = 2j (i, j < 20), each inside a wide trigger zone;
    // a long wall closes the far side.
    const Case cases[] = {
        {"down a gap between two columns, to the wall", {11, 0, -5}, {0, 0, 1}, "wall"},
        {"into the front of a column", {10, 0, -5}, {0, 0, 1}, "soldier 5 0"},
        {"from inside the crowd, at the next soldier", {15, 0, 14}, {-1, 0, 0}, "soldier 7 7"},
        {"into the side of the crowd", {45, 0, 14}, {-1, 0, 0}, "soldier 19 7"},
        {"across the crowd on a slant, to the wall", {-5, 0, -4}, {1, 0, 1}, "wall"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                const Vector3 at{2.0f * static_cast<float>(i), 0, 2.0f * static_cast<float>(j)};
                const std::string id = std::to_string(i) + " " + std::to_string(j);
                GameObject* soldier = w.CreateGameObject("soldier " + id);
                soldier->transform().SetPosition(at);
                soldier->AddComponent<SphereCollider>()->radius = 0.5f;
                Soldier(w, ("zone " + id).c_str(), at, 4, true);
            }
        Wall(w, "wall", {19, 0, 45}, {80, 4, 1});
        GameObject* shot = Shot(w, "shot", c.from, 0.1f);
        auto* rb = shot->GetComponent<Rigidbody>();
        rb->collisionDetectionMode = CollisionDetectionMode::Continuous;
        // Six units a step: past any soldier within one step.
        rb->AddForce(glm::normalize(c.direction) * 300.0f * rb->mass, ForceMode::Impulse);
        std::string firstHit;
        for (int step = 0; step < 20 && firstHit.empty(); ++step)
            for (const std::string& line : Frame(w))
                if (firstHit.empty() && line.rfind("shot Hit ", 0) == 0) firstHit = line.substr(9);
        EXPECT_EQ(firstHit, c.hit);
    }
}
