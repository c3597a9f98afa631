// Rigid bodies under gravity and forces, and physics scenes stepped by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/world_internal.h"
#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {

// Shared by the HitCounters of all worlds and tests, so a test sets it to 0 before the steps it
// wants to count. The floor carries no HitCounter, so a crate landing on it adds one hit, not two.
int g_hits = 0;

struct HitCounter : Component {
    void OnCollisionEnter(const Collision&) override { ++g_hits; }
};

// Builds a dynamic crate with the default box, 1 m on a side as the resting heights in these tests
// show. The world owns the object; the returned pointer is good until the object is destroyed.
Rigidbody* Crate(World& w, const char* name, Vector3 pos, float mass = 1) {
    GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(pos);
    go->AddComponent<BoxCollider>();
    go->AddComponent<HitCounter>();
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = mass;
    return rb;
}

void Floor(World& w) {
    GameObject* go = w.CreateGameObject("floor");
    // A 1 m thick box centred at -0.5 has its top at y = 0, so a crate at rest on it has its pivot
    // at y = 0.5.
    go->transform().SetPosition({0, -0.5f, 0});
    go->AddComponent<BoxCollider>()->size = {50, 1, 50};
}

// A build of one scene: a wide floor.
struct FloorBuild : SceneSource {
    int SceneCount() const override { return 1; }
    std::string SceneName(int) const override { return "floor"; }
    std::vector<GameObject*> Load(World& w, int) override {
        GameObject* go = WorldAccess::CreateDetached(w, "floor", nullptr);
        go->transform().SetPosition({0, -0.5f, 0});
        auto box = Registry::Of<BoxCollider>().create();
        // The size is set while this function still holds the component; after the std::move
        // below, box must not be used.
        static_cast<BoxCollider*>(box.get())->size = {50, 1, 50};
        WorldAccess::AttachComponent(w, *go, std::move(box));
        return {go};
    }
};

// Advances the world by n * 0.02 seconds, one fixed step per call.
void Steps(World& w, int n) {
    for (int i = 0; i < n; ++i) w.Step(0.02f);
}

}  // namespace

HS_TEST_COMPONENT(HitCounter) {}

TEST(PhysicsBodies, FallsUnderGravityAndWritesItsPoseBack) {
    World w;
    Rigidbody* rb = Crate(w, "crate", {0, 10, 0});
    Rigidbody* floating = Crate(w, "balloon", {5, 10, 0});
    floating->useGravity = false;
    Steps(w, 50);  // one second
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);
    // Exact free fall over 1 s is 4.905 m. Summing 50 steps of 0.02 s misses that by 9.81 * 0.02 /
    // 2 = 0.098 m, hence the wide tolerance.
    EXPECT_NEAR(rb->transform().position().y, 10 - 0.5f * 9.81f, 0.15f);
    EXPECT_EQ(rb->position(), rb->transform().position());
    EXPECT_EQ(floating->transform().position(), Vector3(5, 10, 0));
    Physics::SetGravity(w, {0, 0, 0});
    EXPECT_EQ(Physics::gravity(w), Vector3(0, 0, 0));
    float y = rb->transform().position().y;
    // Ten steps are 0.2 s, so at a constant 9.81 m/s the crate drops a further 1.962 m.
    Steps(w, 10);
    EXPECT_NEAR(rb->velocity().y, -9.81f, 0.01f);  // keeps its speed, no more pull
    EXPECT_NEAR(rb->transform().position().y, y - 9.81f * 0.2f, 0.01f);
}

TEST(PhysicsBodies, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        float expected;  // velocity after one step of a 2 kg body pushed with 10
    };
    // With mass 2 and a push of 10: an impulse is divided by mass (5), a velocity change is not
    // (10), a force is divided by mass and multiplied by the step (0.1), an acceleration is only
    // multiplied by the step (0.2).
    const Case cases[] = {{ForceMode::Impulse, 5},
                          {ForceMode::VelocityChange, 10},
                          {ForceMode::Force, 10.0f / 2 * 0.02f},
                          {ForceMode::Acceleration, 10 * 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        World w;
        Rigidbody* rb = Crate(w, "crate", {0, 0, 0}, 2);
        rb->useGravity = false;
        rb->AddForce({10, 0, 0}, c.mode);
        w.Step(0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        w.Step(0.02f);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);  // a force lasts one step
    }
}

TEST(PhysicsBodies, KinematicBodyFollowsItsTransformAndPushesDynamicOnes) {
    World w;
    Rigidbody* pusher = Crate(w, "pusher", {0, 0, 0});
    pusher->isKinematic = true;
    // The two crates' facing sides start at x = 0.5 and x = 0.7. The 0.2 m gap keeps the first two
    // steps free of contact, so the crate's velocity is exactly zero.
    Rigidbody* crate = Crate(w, "crate", {1.2f, 0, 0});
    crate->useGravity = false;
    Steps(w, 2);
    EXPECT_EQ(crate->velocity(), Vector3(0, 0, 0));
    for (int i = 0; i < 10; ++i) {
        // The target is built from the transform, which moves on in the step that follows, so the
        // two calls must alternate. 0.1 m per 0.02 s is 5 m/s; after ten rounds the pusher's face
        // is at x = 1.5 and the crate's pivot must be beyond 2.0.
        pusher->MovePosition(pusher->transform().position() + Vector3(0.1f, 0, 0));
        w.Step(0.02f);
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-4f);
    EXPECT_GT(crate->transform().position().x, 2.0f);
    EXPECT_GT(crate->velocity().x, 1.0f);
}

TEST(PhysicsBodies, ExtraSceneHasItsOwnWorldSteppedByHand) {
    World w;
    Floor(w);
    Rigidbody* main = Crate(w, "main", {0, 3, 0});
    Rigidbody* ghost = Crate(w, "ghost", {0, 3, 0});
    SceneInfo preview = w.CreateScene("preview");
    // Both crates start in the same place, so the ghost has to change scene before the first step
    // or the two would collide.
    w.MoveGameObjectToScene(&ghost->gameObject(), preview);
    PhysicsScene& scene = PhysicsOf(w).GetPhysicsScene(preview.id);
    EXPECT_NE(&scene, &PhysicsOf(w).mainScene());
    EXPECT_EQ(&PhysicsOf(w).GetPhysicsScene(w.GetActiveScene().id), &PhysicsOf(w).mainScene());

    g_hits = 0;
    // Falling 2.5 m takes about 0.71 s; 2 s leaves time to settle.
    Steps(w, 100);
    EXPECT_NEAR(main->transform().position().y, 0.5f, 0.05f);  // landed on the floor
    EXPECT_EQ(ghost->transform().position().y, 3.0f);          // the automatic step skips it
    EXPECT_EQ(g_hits, 1);
    // Queries of the main scene do not see it, nor it the main scene's floor.
    RaycastHit hit;
    // The ghost still hangs at y = 3 in the path of this ray, above the landed crate, so hitting
    // "main" proves it is not seen.
    ASSERT_TRUE(Physics::Raycast(w, {0, 10, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject()->name, "main");
    EXPECT_FALSE(scene.Raycast({0, -0.1f, 0}, {0, -1, 0}));

    // Two seconds of free fall are about 19.6 m, taking the ghost from 3 to about -16.6.
    for (int i = 0; i < 100; ++i) scene.Simulate(0.02f);
    EXPECT_LT(ghost->transform().position().y, -10.0f);  // fell through the other scene's floor
    EXPECT_EQ(g_hits, 1);
    ASSERT_TRUE(scene.Raycast({0, 0, 0}, {0, -1, 0}, &hit));
    EXPECT_EQ(hit.gameObject()->name, "ghost");
}

TEST(PhysicsBodies, WithoutAutomaticSimulationOnlySimulateMovesBodies) {
    World w;
    Floor(w);
    // The crate's underside is 0.1 m above the floor, a fall of about 0.14 s, so 20 steps are
    // enough to land once something simulates them.
    Rigidbody* rb = Crate(w, "crate", {0, 0.6f, 0});
    Physics::SetAutoSimulation(w, false);
    EXPECT_FALSE(Physics::autoSimulation(w));
    g_hits = 0;
    Steps(w, 20);
    EXPECT_EQ(rb->transform().position().y, 0.6f);
    EXPECT_EQ(g_hits, 0);
    PhysicsScene& scene = PhysicsOf(w).GetPhysicsScene(w.GetActiveScene().id);
    for (int i = 0; i < 20; ++i) scene.Simulate(0.02f);
    EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(g_hits, 1);  // contacts come with the manual step
}

TEST(PhysicsBodies, BodiesKeptAcrossASceneLoadLiveInTheNewMainScene) {
    World w;
    w.SetSceneSource(std::make_shared<FloorBuild>());
    Rigidbody* kept = Crate(w, "kept", {0, 2, 0});
    Rigidbody* parked = Crate(w, "parked", {3, 2, 0});
    Rigidbody* dropped = Crate(w, "dropped", {-3, 2, 0});
    // The Ref can be tested after the load has destroyed the object, which the raw pointer cannot.
    Ref<Rigidbody> droppedRef = dropped;
    w.DontDestroyOnLoad(&kept->gameObject());
    w.DontDestroyOnLoad(&parked->gameObject());
    w.MoveGameObjectToScene(&parked->gameObject(), w.CreateScene("parking"));
    Steps(w, 5);
    w.LoadSceneNow(0);  // the parking scene goes with the old scene; what it held is kept
    EXPECT_FALSE(droppedRef);
    g_hits = 0;
    // The automatic step covers the main scene and not extra ones, so the parked crate can land
    // only if the load has moved its body over.
    Steps(w, 100);
    EXPECT_NEAR(kept->transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(parked->transform().position().y, 0.5f, 0.05f);
    EXPECT_EQ(g_hits, 2);
    EXPECT_EQ(PhysicsOf(w).mainScene().sceneId(), w.GetActiveScene().id);
}
