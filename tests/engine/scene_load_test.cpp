// Loading build scenes: objects, hierarchy, components, field values, references,
// wake order, objects kept across loads, scene bookkeeping, and the shipped example.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/scene/asset_library.h"
#include "examples/example_mover.h"
#include "tests/engine/scene_test_support.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;
using namespace scene_test;
using ::testing::ElementsAre;

namespace {

// Any object by name, active or not.
GameObject* FindAny(World& w, const std::string& name) {
    // Slots in objects() are checked for null before the name is read. The first match in list
    // order wins, so for the two roots named "Canvas" this gives the earlier one.
    for (auto& o : w.objects())
        if (o && o->name == name) return o.get();
    return nullptr;
}

// Gives each test a world of its own with scene 0 already loaded, so a test body starts after the
// Awake calls of that load but before the first frame. The events written during the load are
// still in the shared list.
struct SceneLoad : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    void SetUp() override {
        // Has to come before the load: the recorders write their Awake events while LoadSceneNow
        // runs, and several tests look for them. Clearing later would erase them.
        Events().clear();
        lib = AssetLibrary::Open(AssetsDir());
        w.SetSceneSource(lib);
        w.LoadSceneNow(0);
    }
};

}  // namespace

TEST_F(SceneLoad, BuildsObjectsHierarchyAndTransformsFromTheFile) {
    GameObject* canvas = w.Find("Canvas");
    GameObject* button = w.Find("Canvas/StartButton");
    GameObject* player = w.Find("Player");
    GameObject* weapon = w.Find("Player/Weapon");
    ASSERT_TRUE(canvas && button && player && weapon);

    EXPECT_EQ(canvas->layer, 5);  // the first of two roots named "Canvas"
    // Compares addresses, so the parent has to be the very transform of the first Canvas and not
    // an equal one.
    EXPECT_EQ(button->transform().parent(), &canvas->transform());
    EXPECT_EQ(button->tag, "Button");
    ExpectNear(button->transform().position(), {1, 2, 3});

    EXPECT_EQ(player->tag, "Player");
    EXPECT_EQ(player->layer, 8);
    ExpectNear(player->transform().localScale(), {2, 2, 2});
    ExpectNear(player->transform().forward(), {1, 0, 0});  // yaw 90
    // Local placement under a turned, scaled parent.
    ExpectNear(weapon->transform().position(), {2, 1, 0});

    int canvases = 0;
    // Adds 0 or 1 per slot, with null slots counting 0. A walk is needed because Find returns a
    // single object and could not show that the second root was built too.
    for (auto& o : w.objects()) canvases += o && o->name == "Canvas";
    EXPECT_EQ(canvases, 2);
    // Looked up through FindAny because the object is inactive. The result is dereferenced
    // unchecked, so the scene has to contain "Hidden".
    EXPECT_FALSE(FindAny(w, "Hidden")->activeSelf());
    EXPECT_TRUE(w.Find("Music")->keptAcrossLoads());
    EXPECT_FALSE(player->keptAcrossLoads());
}

TEST_F(SceneLoad, SetsComponentsInFileOrderWithTheirFieldValues) {
    GameObject* player = w.Find("Player");
    // An ASSERT, since the next two lines index the list and would read past its end if a
    // component were absent.
    ASSERT_EQ(player->components().size(), 2u);
    EXPECT_STREQ(player->components()[0]->typeName(), "SceneRecorder");
    EXPECT_STREQ(player->components()[1]->typeName(), "SceneProbe");

    auto* p = player->GetComponent<SceneProbe>();
    EXPECT_EQ(p->count, 3);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "hero");
    EXPECT_TRUE(p->flag);
    ExpectNear(p->offset, {1, 2, 3});
    EXPECT_EQ(p->tint, Color(1, 0, 0, 1));  // alpha defaults to 1
    // Tests what the rotation does to a vector instead of its four numbers, because q and -q are
    // the same rotation and either may come out of the file.
    ExpectNear(p->turn * vec3::forward, {1, 0, 0});
    EXPECT_NEAR(p->curve.Evaluate(0.5f), 1.0f, 1e-4f);
    EXPECT_THAT(p->ints, ElementsAre(1, 2, 3));
    EXPECT_EQ(p->shot.name, "Bullet");
    ASSERT_TRUE(p->shot);
    EXPECT_EQ(p->shot.doc, lib->LoadTemplate("Bullet"));  // loaded once, shared
    EXPECT_EQ(World::Current(), &w);  // templates are checked in a world of their own

    // The enabled state comes from the file too; this disabled recorder is the one that must not
    // log OnEnable in the wake order test.
    EXPECT_FALSE(w.Find("Player/Weapon")->GetComponent<SceneRecorder>()->enabled());
}

TEST_F(SceneLoad, ResolvesObjectAndComponentReferencesByPath) {
    auto* p = w.Find("Player")->GetComponent<SceneProbe>();
    GameObject* button = w.Find("Canvas/StartButton");
    EXPECT_EQ(p->buddy.get(), w.Find("Canvas"));
    // Stops the test here if the reference did not resolve, since the lines below dereference it.
    ASSERT_TRUE(p->target);
    EXPECT_EQ(p->target.get(), button->GetComponent<SceneTarget>());
    // The id shows that the reference leads to the component filled from the file, not to a blank
    // one with the default id 0.
    EXPECT_EQ(p->target->id, 42);
    ASSERT_EQ(p->group.size(), 2u);
    // List references keep their file order, and they may point to a child of the referring object
    // as well as to an object under another root.
    EXPECT_EQ(p->group[0].get(), w.Find("Player/Weapon"));
    EXPECT_EQ(p->group[1].get(), button);
}

TEST_F(SceneLoad, EveryLoadedObjectAwakesBeforeAnyStarts) {
    EXPECT_NE(IndexOf("player.Awake"), -1);
    EXPECT_NE(IndexOf("weapon.Awake"), -1);
    EXPECT_NE(IndexOf("music.Awake"), -1);
    EXPECT_EQ(IndexOf("weapon.OnEnable"), -1);  // disabled in the file
    // Loading alone wakes objects but starts none; Start waits for the first Step.
    EXPECT_EQ(IndexOf("player.Start"), -1);
    w.Step(1 / 60.f);
    // The starting values lie outside the range of indexes, so the first match replaces them: -1
    // is below any index and 1 << 30 is far above the list size.
    int lastAwake = -1, firstStart = 1 << 30;
    for (int i = 0; i < static_cast<int>(Events().size()); ++i) {
        const std::string& e = Events()[i];
        if (e.ends_with(".Awake")) lastAwake = i;
        if (e.ends_with(".Start")) firstStart = std::min(firstStart, i);
    }
    // Without this the comparison below could pass emptily, because firstStart would still be 1 <<
    // 30 if no Start had been logged.
    EXPECT_NE(IndexOf("player.Start"), -1);
    EXPECT_LT(lastAwake, firstStart);
}

TEST_F(SceneLoad, ObjectInactiveAtLoadAwakesWhenFirstActivated) {
    // Runs a whole frame first, to show that stepping does not wake an inactive object or its
    // child.
    w.Step(1 / 60.f);
    EXPECT_EQ(IndexOf("hidden.Awake"), -1);
    EXPECT_EQ(IndexOf("hiddenChild.Awake"), -1);
    GameObject* hidden = FindAny(w, "Hidden");
    EXPECT_FALSE(hidden->GetComponent<SceneRecorder>()->hasAwoken());
    // Both Awake calls happen inside SetActive, as the events are there before another Step. Start
    // still waits for the next frame.
    hidden->SetActive(true);
    EXPECT_NE(IndexOf("hidden.Awake"), -1);
    EXPECT_NE(IndexOf("hiddenChild.Awake"), -1);
    EXPECT_EQ(IndexOf("hidden.Start"), -1);
    w.Step(1 / 60.f);
    EXPECT_NE(IndexOf("hidden.Start"), -1);
}

TEST_F(SceneLoad, LoadSceneReplacesTheSceneAtTheEndOfTheFrameKeepingKeptObjects) {
    // Lets the first scene pass its first frame, so the Start calls are done before the frame
    // under test.
    w.Step(1 / 60.f);
    // Held as Ref and not as raw pointers, because the player is destroyed during the next Step
    // and a Ref can then be tested for it.
    Ref<GameObject> player = w.Find("Player");
    Ref<GameObject> music = w.Find("Music");
    // Makes the recorder call LoadScene(1) from its own Update, that is, in the middle of a frame.
    player->GetComponent<SceneRecorder>()->loadOnUpdate = 1;
    Events().clear();
    w.Step(1 / 60.f);

    // The old scene finished its frame, then went, then the new one woke.
    int late = IndexOf("player.LateUpdate"), gone = IndexOf("player.OnDestroy"),
        woke = IndexOf("level2.Awake");
    // IndexOf gives -1 for a missing event. Once late is known to be 0 or more, late < gone < woke
    // also proves that the other two events were logged.
    ASSERT_NE(late, -1);
    EXPECT_LT(late, gone);
    EXPECT_LT(gone, woke);
    EXPECT_FALSE(player);
    ASSERT_TRUE(music);
    EXPECT_TRUE(music->activeInHierarchy());
    EXPECT_EQ(IndexOf("music.OnDestroy"), -1);
    EXPECT_TRUE(w.Find("Level2"));
    EXPECT_EQ(w.GetActiveScene().name, "second");
    EXPECT_EQ(w.GetActiveScene().buildIndex, 1);
}

TEST_F(SceneLoad, KnowsTheBuildAndTheActiveScene) {
    EXPECT_EQ(w.sceneCountInBuildSettings(), 2);
    // Kept to compare with the scene that is active after the next load.
    SceneInfo first = w.GetActiveScene();
    EXPECT_EQ(first.name, "main");
    EXPECT_EQ(first.buildIndex, 0);
    EXPECT_EQ(lib->SceneName(1), "second");
    EXPECT_EQ(lib->FindScene("second"), 1);
    // Text holding a number is accepted as a build index. With two scenes in the build, "1" gives
    // 1, while "7" is out of range and gives -1 just like an unknown name.
    EXPECT_EQ(lib->FindScene("1"), 1);
    EXPECT_EQ(lib->FindScene("main"), 0);
    EXPECT_EQ(lib->FindScene("7"), -1);
    EXPECT_EQ(lib->FindScene("nope"), -1);

    w.LoadScene("second");
    EXPECT_TRUE(w.sceneLoadPending());
    EXPECT_EQ(w.GetActiveScene().name, "main");  // not before the end of the frame
    w.Step(1 / 60.f);
    EXPECT_EQ(w.GetActiveScene().buildIndex, 1);
    // The id identifies the loaded scene, unlike the build index, which is its place in the build
    // list.
    EXPECT_NE(w.GetActiveScene().id, first.id);
}

TEST_F(SceneLoad, CreateSceneMakesAnExtraSceneObjectsCanMoveTo) {
    SceneInfo extra = w.CreateScene("Extra");
    EXPECT_TRUE(extra.IsValid());
    // -1 marks a scene that has no place in the build list, yet the scene is valid and can be
    // found by its id.
    EXPECT_EQ(extra.buildIndex, -1);
    EXPECT_EQ(w.GetSceneById(extra.id).name, "Extra");
    // Creating a scene does not make it the active one.
    EXPECT_EQ(w.GetActiveScene().name, "main");
    GameObject* music = w.Find("Music");
    w.MoveGameObjectToScene(music, extra);
    EXPECT_EQ(music->sceneId(), extra.id);
}

TEST(SceneExample, TheShippedExampleSceneLoadsAndRuns) {
    World w;
    std::vector<std::string> lines;
    // Attached before the load so that a message logged while the scene wakes is counted as well.
    w.log().AddSink([&](LogLevel, const std::string& s) { lines.push_back(s); });
    auto lib = AssetLibrary::SingleScene(HS_EXAMPLES_DIR, "scenes/example.json");
    w.SetSceneSource(lib);
    const int index = lib->FindScene("example");
    ASSERT_GE(index, 0) << "the example scene is runnable on its own";
    w.LoadSceneNow(index);
    EXPECT_EQ(w.GetActiveScene().name, "example");
    GameObject* mover = w.Find("Mover");
    ASSERT_TRUE(mover && mover->GetComponent<ExampleMover>());
    // Speed and distance are read from the loaded component, so the expected times follow the
    // scene file when its values change.
    const float speed = mover->GetComponent<ExampleMover>()->speed;
    const float distance = mover->GetComponent<ExampleMover>()->distance;
    const float startX = mover->transform().position().x;

    // Out, rest, back: the mover ends where it began, having been `distance` away.
    float maxX = startX;
    // Two legs plus the rest between them. With distance 3 and speed 2, for example, the legs take
    // 2 * 3 / 2 = 3 seconds, or 180 frames, before the rest is added. The cast drops a part frame,
    // which the six extra frames more than cover.
    const float roundTrip = 2 * distance / speed + ExampleMover::kRest;
    int frames = static_cast<int>(roundTrip * 60) + 6;
    for (int i = 0; i < frames; ++i) {
        w.Step(1 / 60.f);
        maxX = std::max(maxX, mover->transform().position().x);
    }
    EXPECT_NEAR(maxX, startX + distance, 1e-3f);
    EXPECT_NEAR(mover->transform().position().x, startX, 0.1f);
    EXPECT_TRUE(mover->GetComponent<ExampleMover>()->isPatrolling());
    // Exactly one line: a message repeated in every frame would fail here.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "The example scene is running"), 1);
}

TEST(SceneExample, EveryShippedSceneAndTemplatePassesTheCheck) {
    namespace fs = std::filesystem;
    int checked = 0;
    for (const char* folder : {"scenes", "templates"}) {
        fs::path dir = fs::path(HS_ASSETS_DIR) / folder;
        // A missing folder is skipped, since the iterator would throw on it.
        if (!fs::exists(dir)) continue;
        for (auto& entry : fs::recursive_directory_iterator(dir)) {
            if (entry.path().extension() != ".json") continue;
            SCOPED_TRACE(entry.path().string());
            EXPECT_NO_THROW(CheckAssetFile(entry.path().string(), HS_ASSETS_DIR));
            ++checked;
        }
    }
    // Guards against a walk that found nothing, which would otherwise pass without checking a
    // single file.
    EXPECT_GE(checked, 2);
    EXPECT_NO_THROW(AssetLibrary::Open(HS_ASSETS_DIR));
}
