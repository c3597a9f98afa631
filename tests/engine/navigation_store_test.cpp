// Stored navigation meshes: a scene file's level loads the mesh kept beside it instead of
// baking; a missing, stale or damaged one bakes again with a warning; `heelsquad navbake`
// writes them and `heelsquad check` asks for them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/navigation/nav_mesh_store.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/asset_library.h"
#include "tests/support/cli_test_support.h"

using namespace hs;
using cli_test::ReadFile;
using cli_test::Result;
using cli_test::RunCli;
using cli_test::TempDir;
using cli_test::WriteFile;
using ::testing::HasSubstr;
using Origin = NavigationSystem::MeshOrigin;

namespace fs = std::filesystem;

namespace {

// A world whose warnings and errors are kept.
struct LoggedWorld {
    World w;
    std::vector<std::string> complaints;
    // The sink captures this, so a LoggedWorld must stay where it was built; a copy or move would
    // leave the sink writing to the old object.
    LoggedWorld() {
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            // Info messages are dropped, so an empty list means that the load had nothing to warn
            // about.
            if (level != LogLevel::Info) complaints.push_back(text);
        });
    }
    NavigationSystem& nav() { return *w.system<NavigationSystem>(); }
};

// The navigation fixture level, copied into a folder of its own as a level designer's scene.
struct EditedLevel {
    // Must stay declared before scene and stored: members are initialised in order of declaration,
    // and both paths are built from it.
    TempDir dir;
    std::string scene = dir.Path("scenes/level.json");
    std::string stored = dir.Path("scenes/level.navmesh");
    // Works on a copy, so that the edits and bakes of a test never touch the shared fixture.
    EditedLevel() {
        fs::create_directories(dir.Path("scenes"));
        fs::copy_file(std::string(HS_TEST_DATA) + "/navigation/level.json", scene);
    }
    void Load(LoggedWorld& lw) const {
        lw.w.SetSceneSource(AssetLibrary::SingleScene(dir.Path(""), scene));
        lw.w.LoadSceneNow(0);
    }
    // Moves the ground 2 units along x (its walkable edge moves from 8.9 to 10.9).
    void MoveGround() const {
        std::string text = ReadFile(scene);
        const std::string from = "\"position\": [0, -0.5, 0]";
        // Guards the replace below, which would throw if the text weren't found. The match is
        // literal, so a change to the fixture's spacing or numbers ends up here.
        ASSERT_NE(text.find(from), std::string::npos);
        text.replace(text.find(from), from.size(), "\"position\": [2, -0.5, 0]");
        WriteFile(scene, text);
    }
    Result Bake() const { return RunCli({"navbake", scene}); }
};

// The reach of 0.5 is small enough to tell the two ground positions apart: x 10.5 is 1.6 beyond an
// edge at 8.9, but inside one at 10.9.
bool OnMeshAt(World& w, Vector3 p) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(w, p, hit, 0.5f, NavMesh::AllAreas);
}

}  // namespace

// Checks a shipped level in two ways: loading it must use the stored mesh silently and place its
// active agents, and a fresh bake of the same source must equal the stored tiles.
TEST(NavMeshStore, AShippedRaceLevelLoadsItsStoredMeshWhichMatchesAFreshBake) {
    const std::string assets = HS_ASSETS_DIR;
    LoggedWorld lw;
    auto lib = AssetLibrary::Open(assets);
    // The index is checked before use, because a scene that isn't found gives a negative one.
    const int level = lib->FindScene("race_1");
    ASSERT_GE(level, 0);
    lw.w.SetSceneSource(lib);
    lw.w.LoadSceneNow(level);
    EXPECT_EQ(lw.nav().meshOrigin(), Origin::Stored);
    EXPECT_EQ(lw.complaints, std::vector<std::string>{});
    std::vector<NavMeshAgent*> agents;
    lw.w.FindObjectsOfType(agents);
    ASSERT_FALSE(agents.empty());
    // Agents that are disabled or on inactive objects are let through, as they aren't expected to
    // have a place on the mesh.
    for (NavMeshAgent* a : agents)
        EXPECT_TRUE(!a->isActiveAndEnabled() || a->isOnNavMesh()) << a->gameObject().Path();

    // Byte for byte what baking the level now gives.
    SceneNavMesh scene = InspectSceneNavMesh(lib->ScenePath(level), assets);
    ASSERT_TRUE(scene.hasNavigation);
    NavMeshTiles stored, baked;
    std::string detail, error;
    // The fingerprint comes from the level as it is now, so Fresh means that the file was written
    // for this very geometry and these settings.
    ASSERT_EQ(ReadStoredNavMesh(scene.storedPath, scene.source.Fingerprint(), stored, detail),
              StoredNavMeshState::Fresh)
        << detail;
    ASSERT_TRUE(BakeNavMeshTiles(scene.source.input, scene.source.settings, baked, error)) << error;
    // Equal counts keep the loop below within both lists. The loop names the tile that differs,
    // which the comparison of the whole at the end can't do.
    ASSERT_EQ(baked.tiles.size(), stored.tiles.size());
    for (size_t i = 0; i < baked.tiles.size(); ++i)
        EXPECT_TRUE(baked.tiles[i] == stored.tiles[i]) << "tile " << i;
    EXPECT_TRUE(baked == stored);
}

TEST(NavMeshStore, EveryShippedSceneWithNavigationHasAFreshStoredMesh) {
    int withNavigation = 0;
    for (const auto& e : fs::directory_iterator(fs::path(HS_ASSETS_DIR) / "scenes")) {
        if (e.path().extension() != ".json") continue;
        const SceneNavMesh scene = InspectSceneNavMesh(e.path().string(), HS_ASSETS_DIR);
        // A scene without navigation needs no stored mesh, so it neither fails nor counts.
        if (!scene.hasNavigation) continue;
        ++withNavigation;
        EXPECT_EQ(scene.state, StoredNavMeshState::Fresh)
            << scene.scene << ": " << scene.detail << " (run `heelsquad navbake " << scene.scene
            << "`)";
    }
    // Without a minimum, the test would pass even if the loop found no scenes with navigation.
    EXPECT_GE(withNavigation, 3);
}

TEST(NavMeshStore, AMissingStaleOrDamagedStoredMeshBakesTheLevelWithAWarning) {
    struct Case {
        const char* name;
        // Brings a new copy of the level into the state under test before the world loads it. Each
        // row gets its own folder, so no stored file carries over to the next row.
        std::function<void(const EditedLevel&)> prepare;
        const char* warning;
    } cases[] = {
        {"missing", [](const EditedLevel&) {},
         "has no stored navigation mesh (scenes/level.navmesh), so it is baked at every load; "
         "write it with `heelsquad navbake scenes/level.json`"},
        {"stale",
         [](const EditedLevel& l) {
             // The order matters: baking first and moving the ground afterwards leaves a readable
             // mesh that belongs to the old geometry.
             ASSERT_EQ(l.Bake().code, 0);
             l.MoveGround();
         },
         "is stale (the level's geometry or bake settings changed since it was baked)"},
        {"damaged",
         [](const EditedLevel& l) {
             ASSERT_EQ(l.Bake().code, 0);
             std::string bytes = ReadFile(l.stored);
             // XOR with a nonzero value is certain to change the byte, and the length stays the
             // same, so only the contents can give the damage away.
             bytes[bytes.size() / 2] ^= 0x5a;
             WriteFile(l.stored, bytes);
         },
         "is unusable (it is damaged"},
        {"cut short",
         [](const EditedLevel& l) {
             ASSERT_EQ(l.Bake().code, 0);
             WriteFile(l.stored, ReadFile(l.stored).substr(0, 20));
         },
         "is unusable (it is too short"},
        {"something else", [](const EditedLevel& l) { WriteFile(l.stored, ReadFile(l.scene)); },
         "is unusable (it is not a stored navigation mesh)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditedLevel level;
        c.prepare(level);
        LoggedWorld lw;
        level.Load(lw);
        // Exactly one complaint: the fallback is reported once, and the bake that follows adds no
        // warnings of its own.
        ASSERT_EQ(lw.complaints.size(), 1u);
        EXPECT_THAT(lw.complaints[0], HasSubstr(c.warning));
        EXPECT_EQ(lw.nav().meshOrigin(), Origin::Baked);
        // The level as it stands now, not as it was stored, and the rival walks on it.
        const bool moved = std::string(c.name) == "stale";
        // Only the stale row moved the ground, so x 10.5 is walkable there and nowhere else. Using
        // the outdated mesh would fail this check.
        EXPECT_EQ(OnMeshAt(lw.w, {10.5f, 0, 0}), moved);
        auto* rival = lw.w.Find("Rival")->GetComponent<NavMeshAgent>();
        ASSERT_TRUE(rival->SetDestination({5, 0, 0}));
        for (int i = 0; i < 180; ++i) lw.w.Step(1 / 60.0f);
        EXPECT_NEAR(rival->transform().position().x, 4, 0.01f);
    }
}

// Follows one level through its life: no stored mesh, baked, baked again without changes, edited,
// and baked once more. Each stage relies on the files that the previous one left in the folder.
TEST(NavMeshStore, NavbakeWritesTheMeshThatCheckAsksForAndTheLevelLoadsIt) {
    EditedLevel level;
    Result check = RunCli({"check", level.scene});
    EXPECT_EQ(check.code, 2);
    EXPECT_EQ(check.err, level.scene +
                             ": has no stored navigation mesh (scenes/level.navmesh), so the level "
                             "is baked at every load; write it with `heelsquad navbake "
                             "scenes/level.json`\n");

    Result bake = level.Bake();
    ASSERT_EQ(bake.code, 0) << bake.err;
    EXPECT_THAT(bake.out, HasSubstr("scenes/level.json: wrote scenes/level.navmesh ("));
    EXPECT_EQ(RunCli({"check", level.scene}).out, level.scene + ": ok\n");
    const std::string written = ReadFile(level.stored);
    // A second bake of an unchanged level must report that there is nothing to do and leave the
    // same bytes on disk.
    bake = level.Bake();
    EXPECT_EQ(bake.out, "scenes/level.json: scenes/level.navmesh is up to date\n");
    EXPECT_EQ(ReadFile(level.stored), written);
    {
        // This world lives only inside the block, so it is gone before the level is edited and a
        // new one loads the result.
        LoggedWorld lw;
        level.Load(lw);
        EXPECT_EQ(lw.nav().meshOrigin(), Origin::Stored);
        EXPECT_EQ(lw.complaints, std::vector<std::string>{});
        EXPECT_TRUE(OnMeshAt(lw.w, {8.5f, 0, 0}));
        EXPECT_FALSE(OnMeshAt(lw.w, {10.5f, 0, 0}));
    }

    // The level changes: check notices, a second bake follows it.
    level.MoveGround();
    // Moving the ground alone must make check fail again, with the old mesh file still in place.
    check = RunCli({"check", level.scene});
    EXPECT_EQ(check.code, 2);
    EXPECT_THAT(check.err, HasSubstr(": its stored navigation mesh scenes/level.navmesh is stale"));
    ASSERT_EQ(level.Bake().code, 0);
    LoggedWorld lw;
    level.Load(lw);
    EXPECT_EQ(lw.nav().meshOrigin(), Origin::Stored);
    EXPECT_TRUE(OnMeshAt(lw.w, {10.5f, 0, 0}));

    // Scenes without navigation need nothing; a broken scene is still a broken scene.
    const std::string plain = level.dir.Path("scenes/plain.json");
    WriteFile(plain, "{\"objects\": [{\"name\": \"Lamp\"}]}");
    EXPECT_EQ(RunCli({"navbake", plain}).out, "scenes/plain.json: no navigation to bake\n");
    EXPECT_EQ(RunCli({"check", plain}).code, 0);
    // Baking a scene without navigation must not leave an empty mesh file behind.
    EXPECT_FALSE(fs::exists(level.dir.Path("scenes/plain.navmesh")));
    // A number where the name should be a string makes the scene itself invalid. The error has to
    // name the file and the place in it, not report a lack of navigation.
    WriteFile(plain, "{\"objects\": [{\"name\": 3}]}");
    Result broken = RunCli({"navbake", plain});
    EXPECT_EQ(broken.code, 2);
    EXPECT_THAT(broken.err, HasSubstr("scenes/plain.json: /objects/0/name"));
}
