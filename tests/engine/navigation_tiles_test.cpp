// A level larger than one bake tile: its tiles are baked apart (on several threads) and joined
// into one mesh. Paths and edges must not show where one tile ends and the next begins, and the
// same level always bakes to the same bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/navigation/nav_bake_source.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/collider.h"
#include "tests/support/navigation_level.h"

using namespace hs;
using test_support::StaticBox;

namespace {

float PathLength(const std::vector<Vector3>& corners) {
    float d = 0;
    for (size_t i = 1; i < corners.size(); ++i) d += Vec::Distance(corners[i - 1], corners[i]);
    return d;
}

// A ground of 100 x 100 units at the default cell size (0.15): some 670 cells a side, several
// tiles each way. A wall across it (z = 0) leaves a gap at its east end (x 30..50).
struct TiledLevel : ::testing::Test {
    World w;
    void SetUp() override {
        StaticBox(w, "Ground", {0, -0.5f, 0}, {100, 1, 100});
        StaticBox(w, "Wall", {-10, 1, 0}, {80, 2, 1});  // x -50..30
        w.system<NavigationSystem>()->Rebake();
        ASSERT_TRUE(w.system<NavigationSystem>()->hasMesh());
    }
    NavMeshTiles Bake() {
        std::vector<GameObject*> roots;
        for (auto& o : w.objects())
            if (o && !o->transform().parent()) roots.push_back(o.get());
        const NavBakeSource source = GatherNavBakeSource(roots, w.log());
        NavMeshTiles tiles;
        std::string error;
        EXPECT_TRUE(BakeNavMeshTiles(source.input, source.settings, tiles, error)) << error;
        return tiles;
    }
};

}  // namespace

TEST_F(TiledLevel, StraightPathsCrossTileBordersWithoutBending) {
    ASSERT_GT(Bake().tiles.size(), 4u);
    std::vector<Vector3> corners;
    // South of the wall, corner to corner across every tile row and column on the way.
    ASSERT_TRUE(NavMesh::CalculatePath(w, {-45, 0, -45}, {45, 0, -5}, NavMesh::AllAreas, corners));
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_NEAR(PathLength(corners), Vec::Distance(Vector3(-45, 0, -45), Vector3(45, 0, -5)),
                0.05f);
}

TEST_F(TiledLevel, PathsRoundTheWallThroughItsGapAndEdgesKeepTheRadiusEverywhere) {
    std::vector<Vector3> corners;
    ASSERT_TRUE(NavMesh::CalculatePath(w, {-40, 0, -10}, {-40, 0, 10}, NavMesh::AllAreas, corners));
    ASSERT_GE(corners.size(), 3u);
    // Out to the gap's end of the wall (x 30) and back: at least 2 * sqrt(70^2 + 10^2).
    EXPECT_GT(PathLength(corners), 141.0f);
    EXPECT_LT(PathLength(corners), 146.0f);
    // The ground's edge (x = 50) lies the agent radius (0.5) inside wherever it is sampled,
    // within tiles and on the borders between them.
    for (float z = -45; z <= 45; z += 0.7f) {
        SCOPED_TRACE(z);
        NavMeshHit hit;
        ASSERT_TRUE(NavMesh::SamplePosition(w, {52, 0, z}, hit, 5, NavMesh::AllAreas));
        EXPECT_NEAR(hit.position.x, 49.5f, 0.2f);
    }
}

TEST_F(TiledLevel, TheSameLevelBakesToTheSameBytes) {
    const NavMeshTiles first = Bake();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Bake() == first);
}
