// The bake (at scene load and on demand) and the mesh queries.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/world_internal.h"
#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "engine/scene/asset_library.h"
#include "tests/support/navigation_level.h"

using namespace hs;
using test_support::StaticBox;

namespace {

// Ground distance from p to the footprint of a box centred at the origin.
float DistanceToFootprint(Vector3 p, float halfX, float halfZ) {
    // Each axis contributes only its excess over the half extent, and the clamp to zero makes any
    // point inside the footprint count as 0. With halves 0.5 and 6, a point at x 3.5, z 10 has
    // excesses 3 and 4, so its distance is 5. Height is ignored.
    return glm::length(glm::max(Vector2(std::abs(p.x) - halfX, std::abs(p.z) - halfZ), Vector2(0)));
}

// Samples 101 points on each segment, both ends included, instead of solving for the true minimum,
// so the result can lie slightly above it on long segments. Fewer than two corners give INFINITY,
// which would pass any "greater than" check; callers must check the corner count first.
float ClosestApproach(const std::vector<Vector3>& corners, float halfX, float halfZ) {
    float d = INFINITY;
    for (size_t i = 1; i < corners.size(); ++i)
        for (int k = 0; k <= 100; ++k)
            d = std::min(d, DistanceToFootprint(Vec::Lerp(corners[i - 1], corners[i], k / 100.0f),
                                                halfX, halfZ));
    return d;
}

// Sums the straight segments between neighbouring corners; an empty or one-corner path has length
// 0.
float PathLength(const std::vector<Vector3>& corners) {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Vec::Distance(corners[i - 1], corners[i]);
    return d;
}

}  // namespace

// A ground of area 0 (x -10..10) and, 15 units off, a platform of area 3 (x 25..35),
// both with their tops at y = 0.
struct NavMeshAreas : ::testing::Test {
    // Area n appears in masks as bit 1 << n: the ground's area 0 is mask 1, the platform's area 3
    // is mask 8, and 9 accepts both.
    World w;
    void SetUp() override {
        StaticBox(w, "Ground", {0, -0.5f, 0}, {20, 1, 20}, 0);
        StaticBox(w, "Platform", {30, -0.5f, 0}, {10, 1, 10}, 3);
        // The boxes are made in code and no scene is loaded, so the bake has to be asked for, and
        // only after both boxes exist.
        w.system<NavigationSystem>()->Rebake();
    }
};

// Runs one query per row against both areas. From (20, 1, 0) the platform's edge is about 5.5 away
// and the ground's about 10.5, so the row with mask 1 shows that a nearer surface of an excluded
// area doesn't hide a farther allowed one.
TEST_F(NavMeshAreas, SamplePositionKeepsToTheMaskAndTheDistance) {
    ASSERT_TRUE(w.system<NavigationSystem>()->hasMesh());
    struct Case {
        Vector3 from;
        float maxDistance;
        int mask;
        int expectMask;  // 0: no hit
    } cases[] = {
        {{0, 1, 0}, 2, 9, 1},
        {{30, 1, 0}, 2, 9, 8},
        {{0, 1, 0}, 2, 1, 1},
        {{30, 1, 0}, 2, 1, 0},
        {{0, 1, 0}, 2, 8, 0},
        {{30, 1, 0}, 2, 8, 8},
        {{0, 1, 0}, 2, NavMesh::AllAreas, 1},
        {{0, 3, 0}, 2, 9, 0},
        {{20, 1, 0}, 20, 1, 1},
        {{20, 1, 0}, 20, 8, 8},
        {{0, 1, 0}, 0, 9, 0},
        // 1.5 to 1.9 out from the edge and 1.6 up: inside the search box, outside the sphere.
        {{11, 1.6f, 0}, 2, 9, 0},
        {{11, 1.6f, 0}, 2.6f, 9, 1},
    };
    // The distance limit is measured in three dimensions. From (11, 1.6, 0) the eroded edge near x
    // 9.3 is 1.7 away on the ground and 1.6 down, about 2.3 in all: out of reach at 2, within
    // reach at 2.6.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from (" << c.from.x << "," << c.from.y << ") max "
                                        << c.maxDistance << " mask " << c.mask);
        NavMeshHit hit;
        bool found = NavMesh::SamplePosition(w, c.from, hit, c.maxDistance, c.mask);
        EXPECT_EQ(found, c.expectMask != 0);
        EXPECT_EQ(hit.hit, found);
        if (!found) {
            // A miss must leave an infinite position, so that a caller who ignores the return
            // value doesn't mistake it for a real point on the mesh.
            EXPECT_TRUE(std::isinf(hit.position.x));
            continue;
        }
        EXPECT_EQ(hit.mask, c.expectMask);
        EXPECT_NEAR(hit.position.y, 0, 1e-4f);
        EXPECT_NEAR(hit.distance, Vec::Distance(hit.position, c.from), 1e-4f);
        EXPECT_LE(hit.distance, c.maxDistance);
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
    }
    // Straight below stays straight below; beside the ground it is the eroded edge.
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(w, {2, 1, 3}, hit, 2, 9));
    EXPECT_NEAR(hit.position.x, 2, 1e-3f);
    EXPECT_NEAR(hit.position.z, 3, 1e-3f);
    ASSERT_TRUE(NavMesh::SamplePosition(w, {12, 0, 0}, hit, 5, 1));
    EXPECT_NEAR(hit.position.x, 9.3f, 0.2f);  // agent radius 0.5 in from the edge (+ cells)
}

TEST_F(NavMeshAreas, AgentsStandAndWalkOnlyOnTheirAreas) {
    GameObject* go = w.CreateGameObject("Walker");
    // The position is set before the agent is added, because the very next check expects the agent
    // to have found the mesh as soon as it exists.
    go->transform().SetPosition({30, 0, 0});  // on the platform (area 3)
    auto* agent = go->AddComponent<NavMeshAgent>();
    ASSERT_TRUE(agent->isOnNavMesh());
    struct Case {
        int mask;
        bool onMesh;
    } cases[] = {{1, false}, {8, true}, {9, true}};
    for (const Case& c : cases) {
        // The mask is changed while the agent is disabled, so that enabling it again looks for a
        // place under the new mask. The first row takes the agent off the mesh, and the second
        // shows that it can come back.
        agent->SetEnabled(false);
        agent->areaMask = c.mask;
        agent->SetEnabled(true);
        EXPECT_EQ(agent->isOnNavMesh(), c.onMesh) << "mask " << c.mask;
    }
    // With area 3 only, nothing of the ground can be a destination.
    agent->SetEnabled(false);
    agent->areaMask = 8;
    agent->SetEnabled(true);
    // The ground is area 0, bit 1, which mask 8 lacks, so its centre is refused although the mesh
    // covers it. The second target lies on the platform, which spans x 25..35 and z -5..5.
    EXPECT_FALSE(agent->SetDestination({0, 0, 0}));
    EXPECT_TRUE(agent->SetDestination({32, 0, 2}));
}

// The straight line from x -5 to 5 runs through the wall, so the path must pass one of its ends.
// The wall ends at z = 6 or -6 and the radius adds 1, which puts the turn near z = 7 or -7.
TEST(NavMeshBake, PathGoesAroundAStaticObstacleAndBuildSettingsApply) {
    World w;
    StaticBox(w, "Ground", {0, -0.5f, 0}, {20, 1, 20});
    StaticBox(w, "Wall", {0, 1, 0}, {1, 2, 12});  // x -0.5..0.5, z -6..6
    GameObject* settings = w.CreateGameObject("Navigation");
    // The settings component has to be in the world before Rebake, which reads the radius from it.
    settings->AddComponent<NavMeshBuildSettings>()->agentRadius = 1;
    w.system<NavigationSystem>()->Rebake();

    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath(w, {-5, 0, 0}, {5, 0, 0}, NavMesh::AllAreas, corners));
    // A detour needs at least one corner between the two ends. The assertion also keeps front()
    // and back() from being called on an empty list.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_NEAR(corners.front().x, -5, 1e-3f);
    EXPECT_NEAR(corners.back().x, 5, 1e-3f);
    // Keeps the agent radius (1) off the wall, less the outline's simplification (0.2).
    EXPECT_GT(ClosestApproach(corners, 0.5f, 6), 0.8f);
    // Around the end of the wall, hugging it: at least 2 * sqrt(5^2 + 7^2).
    EXPECT_GT(PathLength(corners), 17.2f);
    EXPECT_LT(PathLength(corners), 19.0f);

    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(w, {12, 0, 0}, hit, 5, 1));
    // The settings' radius, not the default: the edge moves in by 1 (and up to two cells).
    EXPECT_NEAR(hit.position.x, 8.85f, 0.2f);
}

// All boxes have their tops at y = 0 and lie apart from each other, and each is sampled at its own
// centre with a reach of 1. A hit can therefore come only from the box under the sample, not from
// a neighbour.
TEST(NavMeshBake, OnlySolidEnabledCollidersOfActiveMarkedObjectsCount) {
    World w;
    StaticBox(w, "Ground", {0, -0.5f, 0}, {10, 1, 10});
    // A child of a marked object is baked with its parent's area.
    GameObject* parent = StaticBox(w, "Far", {40, -0.5f, 0}, {10, 1, 10}, 3);
    // The child carries a collider but no marker of its own, so its mask of 8 can only come from
    // the parent. It spans z 7..17 and the parent z -5..5, so the two stay separate surfaces.
    GameObject* child = w.CreateGameObject("Child", &parent->transform());
    child->transform().SetPosition({40, -0.5f, 12});
    child->AddComponent<BoxCollider>()->size = {10, 1, 10};
    StaticBox(w, "Trigger", {-20, -0.5f, 0}, {10, 1, 10})->GetComponent<BoxCollider>()->isTrigger =
        true;
    StaticBox(w, "Off", {0, -0.5f, 20}, {10, 1, 10})
        ->GetComponent<BoxCollider>()
        ->SetEnabled(false);
    StaticBox(w, "Inactive", {0, -0.5f, -20}, {10, 1, 10})->SetActive(false);
    // Has a usable collider but no marker on itself or on a parent, which alone must keep it out
    // of the bake.
    GameObject* unmarked = w.CreateGameObject("Unmarked");
    unmarked->transform().SetPosition({20, -0.5f, 20});
    unmarked->AddComponent<BoxCollider>()->size = {10, 1, 10};
    w.system<NavigationSystem>()->Rebake();

    struct Case {
        Vector3 at;
        int expectMask;
    } cases[] = {{{0, 0, 0}, 1},  {{40, 0, 0}, 8},  {{40, 0, 12}, 8}, {{-20, 0, 0}, 0},
                 {{0, 0, 20}, 0}, {{0, 0, -20}, 0}, {{20, 0, 20}, 0}};
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(w, c.at, hit, 1, NavMesh::AllAreas), c.expectMask != 0)
            << "at x " << c.at.x << " z " << c.at.z;
        if (hit.hit) {
            EXPECT_EQ(hit.mask, c.expectMask);
        }
    }
}

TEST(NavMeshBake, UnusableSettingsAndAreasAreReportedAndReplaced) {
    World w;
    std::vector<std::string> errors;
    // Keeps errors only, so that messages of other levels can't disturb the exact count below.
    w.log().AddSink([&](LogLevel level, const std::string& text) {
        if (level == LogLevel::Error) errors.push_back(text);
    });
    StaticBox(w, "Ground", {0, -0.5f, 0}, {20, 1, 20}, 20);
    auto* settings = w.CreateGameObject("Navigation")->AddComponent<NavMeshBuildSettings>();
    settings->cellSize = 0;
    // NaN compares false with every number, so a simple "less than" test wouldn't catch it.
    settings->agentRadius = std::nanf("");
    w.system<NavigationSystem>()->Rebake();
    // Stops the test before the list is indexed if a message is lacking. The order is part of the
    // check: the area comes first, then the radius, then the cell size, although the cell size was
    // set before the radius.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Ground NavigationStatic.area 20 is outside 0..15"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("Navigation NavMeshBuildSettings.agentRadius"), std::string::npos)
        << errors[1];
    EXPECT_NE(errors[2].find("Navigation NavMeshBuildSettings.cellSize"), std::string::npos)
        << errors[2];
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(w, {0, 1, 0}, hit, 2, NavMesh::AllAreas));
    // Area 20 is brought to the nearest valid one, 15, instead of the box being dropped, so the
    // hit's mask is 1 << 15.
    EXPECT_EQ(hit.mask, 1 << 15);
    ASSERT_TRUE(NavMesh::SamplePosition(w, {12, 0, 0}, hit, 5, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 9.3f, 0.2f);  // the default radius and cells
}

namespace {

// A build of two scenes made in code: a level with ground, an agent standing 2 above
// it and a lifted one, and an empty one.
class CodeScenes : public SceneSource {
  public:
    int SceneCount() const override { return 2; }
    std::string SceneName(int i) const override { return i == 0 ? "Level" : "Empty"; }
    // Builds the objects detached and returns them as roots for the world to take in. Index 1
    // returns no roots at all, which is how the empty scene comes about.
    std::vector<GameObject*> Load(World& w, int index) override {
        std::vector<GameObject*> roots;
        if (index != 0) return roots;
        GameObject* ground = WorldAccess::CreateDetached(w, "Ground", nullptr);
        ground->transform().SetPosition({0, -0.5f, 0});
        auto box = std::make_unique<BoxCollider>();
        box->size = {20, 1, 20};
        WorldAccess::AttachComponent(w, *ground, std::move(box));
        auto marker = std::make_unique<NavigationStatic>();
        WorldAccess::AttachComponent(w, *ground, std::move(marker));
        roots.push_back(ground);
        // Both agents start at the same point and differ only in baseOffset, which is set before
        // the component is attached so that it already holds when the agent wakes.
        for (float offset : {0.0f, 0.75f}) {
            GameObject* walker =
                WorldAccess::CreateDetached(w, offset == 0 ? "Walker" : "Lifted", nullptr);
            walker->transform().SetPosition({1, 2, 1});
            auto agent = std::make_unique<NavMeshAgent>();
            agent->baseOffset = offset;
            WorldAccess::AttachComponent(w, *walker, std::move(agent));
            roots.push_back(walker);
        }
        return roots;
    }
};

}  // namespace

TEST(NavMeshBake, SceneLoadBakesBeforeAgentsWakeAndAnEmptySceneHasNoMesh) {
    World w;
    w.SetSceneSource(std::make_shared<CodeScenes>());
    // Nothing here calls Rebake, so the mesh must come from the load itself. The agents can only
    // be on it if the bake ran before they woke.
    w.LoadSceneNow(0);
    auto* nav = w.system<NavigationSystem>();
    ASSERT_TRUE(nav->hasMesh());
    for (const char* name : {"Walker", "Lifted"}) {
        GameObject* go = w.Find(name);
        auto* agent = go->GetComponent<NavMeshAgent>();
        EXPECT_TRUE(agent->isOnNavMesh()) << name;
        // Both started at y = 2 and have been moved down onto the mesh at y = 0, plus their own
        // offset: 0 for "Walker", 0.75 for "Lifted". Their x must not shift while that happens.
        EXPECT_NEAR(go->transform().position().y, agent->baseOffset, 1e-4f) << name;
        EXPECT_NEAR(go->transform().position().x, 1, 1e-4f) << name;
    }
    EXPECT_TRUE(w.Find("Walker")->GetComponent<NavMeshAgent>()->SetDestination({5, 0, 5}));

    // Loading the empty scene must also drop the mesh of the scene before it; otherwise queries
    // would still find the old ground.
    w.LoadSceneNow(1);
    EXPECT_FALSE(nav->hasMesh());
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition(w, {0, 0, 0}, hit, 5, NavMesh::AllAreas));
    // Starts with a stale corner in the list, so the check below proves that a failed query
    // empties it.
    std::vector<Vector3> corners{{1, 1, 1}};
    EXPECT_FALSE(NavMesh::CalculatePath(w, {0, 0, 0}, {1, 0, 1}, NavMesh::AllAreas, corners));
    EXPECT_TRUE(corners.empty());
}

TEST(NavMeshBake, SceneFileMarksGeometryTunesTheBakeAndSetsUpAgents) {
    World w;
    w.SetSceneSource(
        AssetLibrary::SingleScene(std::string(HS_TEST_DATA) + "/navigation", "level.json"));
    w.LoadSceneNow(0);
    ASSERT_TRUE(w.system<NavigationSystem>()->hasMesh());
    // The marker on the parent covers its children; the trigger neither blocks nor lifts.
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition(w, {0, 1, 0}, hit, 2, NavMesh::AllAreas));
    EXPECT_EQ(hit.mask, 8);
    EXPECT_NEAR(hit.position.y, 0, 1e-4f);
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath(w, {-5, 0, 0}, {5, 0, 0}, 8, corners));
    // Two corners mean one straight segment, so nothing between x -5 and 5 made the path bend.
    EXPECT_EQ(corners.size(), 2u);
    ASSERT_TRUE(NavMesh::SamplePosition(w, {12, 0, 0}, hit, 5, 8));
    EXPECT_NEAR(hit.position.x, 8.9f, 0.15f);  // agentRadius 1 at cells of 0.1

    auto* rival = w.Find("Rival")->GetComponent<NavMeshAgent>();
    EXPECT_EQ(rival->speed, 5);
    EXPECT_EQ(rival->areaMask, 8);
    EXPECT_TRUE(rival->isOnNavMesh());
    EXPECT_NEAR(rival->transform().position().y, 0.5f, 1e-4f);
    ASSERT_TRUE(rival->SetDestination({5, 0, 0}));
    // Runs 180 steps of 1/60 s, 3 seconds in all. At speed 5 that is time for up to 15 units, so
    // the rival has come to rest when it is measured, 1 short of its target at x 5.
    for (int i = 0; i < 180; ++i) w.Step(1 / 60.0f);
    EXPECT_NEAR(rival->transform().position().x, 4, 0.01f);  // stoppingDistance 1
    // Stopping at the stopping distance doesn't discard the path, since the agent hasn't reached
    // its end.
    EXPECT_TRUE(rival->hasPath());
}
