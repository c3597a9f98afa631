// Copies of live objects: the tree with its current field values, references inside the
// tree moved into the copy, others kept, awake on return, and nothing left of a failed copy.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/scene/asset_library.h"
#include "engine/scene/clone.h"
#include "tests/engine/scene_test_support.h"

using namespace hs;
using namespace scene_test;
using ::testing::HasSubstr;

namespace {

struct SceneCopy : SceneAssetsWorld {
    GameObject* base = nullptr;
    GameObject* turret = nullptr;
    GameObject* barrel = nullptr;
    SceneProbe* probe = nullptr;

    void SetUp() override {
        SceneAssetsWorld::SetUp();
        // Base (outside the copied tree) and Turret with an inactive child Barrel.
        base = w.CreateGameObject("Base");
        base->AddComponent<SceneTarget>()->id = 1;
        turret = w.CreateGameObject("Turret");
        turret->tag = "Gun";
        turret->layer = 5;
        barrel = w.CreateGameObject("Barrel", &turret->transform());
        barrel->transform().SetLocalPosition({0, 0, 2});
        barrel->AddComponent<SceneTarget>()->id = 9;
        barrel->SetActive(false);
        probe = turret->AddComponent<SceneProbe>();
        turret->AddComponent<Animator>();  // its "values" field is a read-only readout
        auto* rec = turret->AddComponent<SceneRecorder>();
        rec->label = "copy";  // the original woke before this label was set
        // Values changed at run time, after the object woke.
        probe->count = 3;
        probe->label = "live";
        probe->shot = Template{"Bullet", lib->LoadTemplate("Bullet")};
        probe->buddy = barrel;
        probe->target = base->GetComponent<SceneTarget>();
        probe->group = {barrel, base};
    }
};

}  // namespace

TEST_F(SceneCopy, CopiesTheTreeWithItsCurrentValuesAndMovesInnerReferencesIntoIt) {
    GameObject* copy = InstantiateCopyOf(w, *turret, {5, 0, 0}, Quat::Euler(0, 90, 0));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(copy, turret);
    EXPECT_EQ(copy->name, "Turret");
    EXPECT_EQ(copy->tag, "Gun");
    EXPECT_EQ(copy->layer, 5);
    EXPECT_NEAR(copy->transform().position().x, 5, 1e-5);
    EXPECT_NEAR(copy->transform().forward().x, 1, 1e-5);

    Transform* copyBarrel = copy->transform().Find("Barrel");
    ASSERT_TRUE(copyBarrel);
    EXPECT_NE(&copyBarrel->gameObject(), barrel);
    EXPECT_FALSE(copyBarrel->gameObject().activeSelf());
    EXPECT_NEAR(copyBarrel->position().x, 7, 1e-5);  // local pose kept under the turned root
    EXPECT_EQ(copyBarrel->gameObject().GetComponent<SceneTarget>()->id, 9);

    auto* p = copy->GetComponent<SceneProbe>();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->label, "live");
    EXPECT_EQ(p->shot.doc, probe->shot.doc);
    EXPECT_EQ(p->buddy.get(), &copyBarrel->gameObject());           // inside the tree: the copy's
    EXPECT_EQ(p->target.get(), base->GetComponent<SceneTarget>());  // outside: the same
    ASSERT_EQ(p->group.size(), 2u);
    EXPECT_EQ(p->group[0].get(), &copyBarrel->gameObject());
    EXPECT_EQ(p->group[1].get(), base);
    EXPECT_TRUE(copy->GetComponent<Animator>());

    // Awake inside the call, started at the next frame; the original is untouched.
    EXPECT_NE(IndexOf("copy.Awake"), -1);
    EXPECT_EQ(IndexOf("copy.Start"), -1);
    w.Step(1 / 60.f);
    EXPECT_NE(IndexOf("copy.Start"), -1);
    EXPECT_EQ(probe->buddy.get(), barrel);
    EXPECT_EQ(CountNamed("Barrel"), 2);
}

TEST_F(SceneCopy, ATemplateTheBuildCannotLoadFailsTheCopyAndLeavesNothing) {
    probe->shot = Template{"handmade", lib->TemplateFromJson("handmade", Json{{"name", "Shot"}})};
    EXPECT_EQ(InstantiateCopyOf(w, *turret, {0, 0, 0}, kIdentity), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("Turret"));
    EXPECT_THAT(errors[0], HasSubstr("handmade"));
    EXPECT_EQ(CountNamed("Turret"), 1);
    EXPECT_EQ(CountNamed("Barrel"), 1);
    w.Step(1 / 60.f);
}
