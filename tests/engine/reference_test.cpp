#include <gtest/gtest.h>

#include "engine/engine.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {
struct ICombatant {
    virtual ~ICombatant() = default;
    virtual int Health() const = 0;
};
struct Soldier : Component, ICombatant {
    static inline Ref<Soldier> Instance;
    Ref<GameObject> target;
    void Awake() override { Instance = this; }
    int Health() const override { return 42; }
};
}  // namespace

HS_TEST_COMPONENT_NAMED(Soldier, "ReferenceTestSoldier") {
    t.field("target", &Soldier::target);
}

TEST(Ref, DestroyedObjectIsNoneInFieldsAndStaticsButStillCountsAsSet) {
    World w;
    GameObject* enemy = w.CreateGameObject("enemy");
    auto* s = w.CreateGameObject("soldier")->AddComponent<Soldier>();
    s->target = enemy;
    Ref<ICombatant> asInterface = s->GetComponent<ICombatant>();
    ASSERT_TRUE(asInterface);
    EXPECT_EQ(asInterface->Health(), 42);
    EXPECT_TRUE(Soldier::Instance == s);

    w.Destroy(enemy);
    w.Destroy(&s->gameObject());
    w.Step(1 / 60.f);
    EXPECT_FALSE(Soldier::Instance);
    EXPECT_TRUE(Soldier::Instance == nullptr);
    EXPECT_TRUE(Soldier::Instance.IsSet());
    EXPECT_FALSE(asInterface);
}

TEST(Ref, WorldTeardownLeavesStaticsAsNone) {
    {
        World w;
        w.CreateGameObject("soldier")->AddComponent<Soldier>();
        EXPECT_TRUE(Soldier::Instance);
    }
    EXPECT_FALSE(Soldier::Instance);
}

TEST(Ref, InstanceIdsAreUniqueAndNeverReused) {
    World w;
    GameObject* a = w.CreateGameObject("a");
    int ida = a->GetInstanceID();
    w.Destroy(a);
    w.Step(0.01f);
    GameObject* b = w.CreateGameObject("b");
    EXPECT_NE(b->GetInstanceID(), ida);
}

TEST(GetComponent, FindsInterfacesInChildrenAndParents) {
    World w;
    GameObject* root = w.CreateGameObject("root");
    GameObject* child = w.CreateGameObject("child", &root->transform());
    auto* s = child->AddComponent<Soldier>();
    EXPECT_EQ(root->GetComponentInChildren<ICombatant>(), static_cast<ICombatant*>(s));
    EXPECT_EQ(root->GetComponent<ICombatant>(), nullptr);
    EXPECT_EQ(child->GetComponentInParent<Soldier>(), s);
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<ICombatant>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<ICombatant>(true), static_cast<ICombatant*>(s));
}
