// Instantiate: copies of template trees, placed, awake on return, with references
// bound inside each copy and template fields that name further templates.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/world_internal.h"
#include "engine/scene/asset_library.h"
#include "tests/engine/scene_test_support.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;
using namespace scene_test;
using ::testing::HasSubstr;

namespace {

struct SceneInstantiate : SceneAssetsWorld {
    // The library throws a SceneError for a name it cannot load, so a bad name ends the test here
    // and never becomes a Template without a document.
    Template Tpl(const std::string& name) { return Template{name, lib->LoadTemplate(name)}; }
};

}  // namespace

// Checks the order around the call: Awake and OnEnable have run by the time it returns, while
// Start waits for the next step.
TEST_F(SceneInstantiate, PlacesTheCopyAndWakesItInsideTheCall) {
    GameObject* shot = w.Instantiate(Tpl("Bullet"), {5, 0, 0}, Quat::Euler(0, 180, 0));
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->name, "Bullet");
    EXPECT_EQ(shot->tag, "Shot");
    ExpectNear(shot->transform().position(), {5, 0, 0});
    ExpectNear(shot->transform().forward(), {0, 0, -1});
    // The half turn applies to children as well: Trail ends up at z 1 because its own offset of z
    // -1 is turned around with the root.
    ExpectNear(shot->transform().Find("Trail")->position(), {5, 0, 1});
    EXPECT_TRUE(shot->activeInHierarchy());
    EXPECT_NE(IndexOf("bullet.Awake"), -1);
    EXPECT_NE(IndexOf("bullet.OnEnable"), -1);
    EXPECT_EQ(IndexOf("bullet.Start"), -1);
    w.Step(1 / 60.f);
    EXPECT_NE(IndexOf("bullet.Start"), -1);
}

// The pose passed in is in world space, so the copy's local pose has to undo the parent's move,
// turn and scale. For (0, 0, 5) under this ship, the offset (-10, 0, 5) turns back to (-5, 0, -10)
// and halves to a local position of (-2.5, 0, -5).
TEST_F(SceneInstantiate, UnderAParentKeepsTheRequestedWorldPose) {
    GameObject* ship = w.CreateGameObject("Ship");
    ship->transform().SetPosition({10, 0, 0});
    ship->transform().SetRotation(Quat::Euler(0, 90, 0));
    ship->transform().SetLocalScale({2, 2, 2});
    GameObject* shot = w.Instantiate(Tpl("Bullet"), {0, 0, 5}, kIdentity, &ship->transform());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->transform().parent(), &ship->transform());
    ExpectNear(shot->transform().position(), {0, 0, 5});
    ExpectNear(shot->transform().forward(), {0, 0, 1});
    EXPECT_EQ(w.Find("Ship/Bullet"), shot);
    EXPECT_EQ(shot->sceneId(), ship->sceneId());
}

// Without a pose argument the template's own one is used, relative to the parent: (0, 2, 0) under
// a ship at (10, 0, 0) gives (10, 2, 0). The ship is not turned, so the forward direction along x
// comes from the template.
TEST_F(SceneInstantiate, AsAChildTakesTheTemplatesOwnLocalPose) {
    GameObject* ship = w.CreateGameObject("Ship");
    ship->transform().SetPosition({10, 0, 0});
    GameObject* shot = w.Instantiate(Tpl("Bullet"), &ship->transform());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->transform().parent(), &ship->transform());
    ExpectNear(shot->transform().localPosition(), {0, 2, 0});
    ExpectNear(shot->transform().position(), {10, 2, 0});
    ExpectNear(shot->transform().forward(), {1, 0, 0});
    EXPECT_NE(IndexOf("bullet.Awake"), -1);
}

// Both copies come from one shared document, so each reference has to be resolved anew per copy. A
// result stored in the document would make b's fields point into a.
TEST_F(SceneInstantiate, ReferencesPointIntoEachCopy) {
    Template tpl = Tpl("Bullet");
    GameObject* a = w.Instantiate(tpl, {0, 0, 0}, kIdentity);
    GameObject* b = w.Instantiate(tpl, {1, 0, 0}, kIdentity);
    ASSERT_TRUE(a && b);
    auto* pa = a->GetComponent<SceneProbe>();
    auto* pb = b->GetComponent<SceneProbe>();
    EXPECT_EQ(pa->count, 7);
    EXPECT_EQ(pa->buddy.get(), a);
    EXPECT_EQ(pb->buddy.get(), b);
    ASSERT_TRUE(pa->target && pb->target);
    EXPECT_EQ(&pa->target->gameObject(), &a->transform().Find("Trail")->gameObject());
    EXPECT_EQ(&pb->target->gameObject(), &b->transform().Find("Trail")->gameObject());
    EXPECT_EQ(pa->target->id, 5);
    EXPECT_EQ(CountNamed("Bullet"), 2);  // the trial copy made while checking is gone
}

TEST_F(SceneInstantiate, ATemplateFieldNamingAnotherTemplateCanSpawnIt) {
    Template gunTpl = Tpl("Gun");
    // The gun's document holds the very object the library returns for "Bullet", so a template
    // named in a field is shared and not loaded a second time.
    EXPECT_EQ(gunTpl.doc->templates.at("Bullet"), lib->LoadTemplate("Bullet"));
    GameObject* gun = w.Instantiate(gunTpl, {0, 0, 0}, kIdentity);
    ASSERT_TRUE(gun);
    auto* probe = gun->GetComponent<SceneProbe>();
    ASSERT_TRUE(probe->shot);
    EXPECT_EQ(probe->shot.name, "Bullet");
    ASSERT_TRUE(probe->target);
    EXPECT_EQ(probe->target->gameObject().name, "Muzzle");
    GameObject* shot = w.Instantiate(probe->shot, probe->target->transform().position(), kIdentity);
    ASSERT_TRUE(shot);
    ExpectNear(shot->transform().position(), {0, 0, 0.5f});
    EXPECT_NE(IndexOf("bullet.Awake"), -1);
}

TEST_F(SceneInstantiate, SpawnedDuringUpdateIsUsableAtOnceAndStartsNextFrame) {
    struct Spawner : Component {
        Template tpl;
        Ref<GameObject> spawned;
        bool awakeSeen = false;
        void Update() override {
            // Limits this to one copy. Without it the second step below would spawn another
            // bullet.
            if (spawned) return;
            spawned = world().Instantiate(tpl, {0, 0, 0}, kIdentity);
            // Read inside the same Update, right after the call, to show that the copy has woken
            // before control returns to the spawning code.
            awakeSeen = spawned->GetComponent<SceneRecorder>()->hasAwoken();
        }
    };
    // Built in code; not a registered type, so it is attached directly.
    GameObject* host = w.CreateGameObject("Host");
    auto owned = std::make_unique<Spawner>();
    // Taken before ownership moves into AttachComponent, since `owned` is null afterwards.
    Spawner* s = owned.get();
    s->tpl = Tpl("Bullet");
    WorldAccess::AttachComponent(w, *host, std::move(owned));
    w.Activate({});
    host->SetActive(false);
    host->SetActive(true);
    w.Step(1 / 60.f);
    ASSERT_TRUE(s->spawned);
    EXPECT_TRUE(s->awakeSeen);
    // The bullet was spawned in the middle of this frame, so its Start must not run until the step
    // after.
    EXPECT_EQ(IndexOf("bullet.Start"), -1);
    w.Step(1 / 60.f);
    EXPECT_NE(IndexOf("bullet.Start"), -1);
}

// A template given as JSON follows the same rules as one from a file: "Bullet" is looked up in the
// library, and object paths begin with the name of the template's own root, as in "Marker/Tip".
TEST_F(SceneInstantiate, TemplatesBuiltInCodeWork) {
    auto doc =
        lib->TemplateFromJson("Marker", Json::parse(R"({ "name": "Marker", "position": [0, 1, 0],
            "components": { "SceneProbe": { "shot": "Bullet", "buddy": "Marker/Tip" } },
            "children": [{ "name": "Tip" }] })"));
    GameObject* m = w.Instantiate(Template{"Marker", doc}, {3, 0, 0}, kIdentity);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->GetComponent<SceneProbe>()->buddy.get(),
              &m->transform().Find("Tip")->gameObject());
    EXPECT_TRUE(m->GetComponent<SceneProbe>()->shot);

    try {
        // Refused while the template is being built, before any copy is asked for: 99 is outside
        // the layers 0 to 31. There is no file to name, so the message gives the template's name
        // instead.
        lib->TemplateFromJson("Broken", Json::parse(R"({ "name": "B", "layer": 99 })"));
        ADD_FAILURE() << "accepted";
    } catch (const SceneError& e) {
        EXPECT_THAT(e.what(), HasSubstr("template \"Broken\": /template/layer: expected a layer"));
    }
}

TEST_F(SceneInstantiate, AFailedCopyLogsAnErrorAndLeavesNothing) {
    GameObject* ship = w.CreateGameObject("Ship");
    const size_t before = w.objects().size();
    // An empty Template has no document. Both overloads must log one error each and return null,
    // which makes two.
    EXPECT_EQ(w.Instantiate(Template{}, {0, 0, 0}, kIdentity), nullptr);
    EXPECT_EQ(w.Instantiate(Template{}, &ship->transform()), nullptr);
    ASSERT_EQ(errors.size(), 2u);

    // A document made by hand is checked when copied.
    auto doc = std::make_shared<TemplateDoc>();
    doc->name = "Hand";
    doc->root =
        Json::parse(R"({ "name": "Hand", "components": { "SceneProbe": { "buddy": "Hand/Gone" } },
                                 "children": [{ "name": "Kid", "components": { "SceneRecorder": {} } }] })");
    // Copied under a parent, so that the checks below can also show that no half-made child stays
    // attached to the ship.
    EXPECT_EQ(w.Instantiate(Template{"Hand", doc}, {0, 0, 0}, kIdentity, &ship->transform()),
              nullptr);
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_THAT(errors[2], HasSubstr("no object at path \"Hand/Gone\""));
    EXPECT_EQ(w.objects().size(), before);
    EXPECT_EQ(ship->transform().childCount(), 0);
    // Kid carries a recorder that would have logged its waking, so an empty log means the copy
    // failed before anything woke.
    EXPECT_TRUE(Events().empty());

    // Mends the same document in place. The next copy reads its present content, and the earlier
    // failure must not keep it from succeeding under the same parent.
    doc->root["components"]["SceneProbe"]["buddy"] = "Hand/Kid";
    GameObject* ok = w.Instantiate(Template{"Hand", doc}, &ship->transform());
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->GetComponent<SceneProbe>()->buddy->name, "Kid");
}
