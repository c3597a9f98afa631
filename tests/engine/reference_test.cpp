/*
 * Checks what Ref handles report after their objects die, and how components are looked up by
 * concrete type, base and interface. Each test builds its own World, but Soldier::Instance is a
 * static that outlives them all, so a test that reads it first adds a Soldier whose Awake sets it
 * anew. Sergeant and Captain give the lookups a base and derived pair sharing one interface.
 */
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
    // The tests read Instance straight after AddComponent with no Step between, so Awake has to
    // run inside AddComponent.
    void Awake() override { Instance = this; }
    int Health() const override { return 42; }
};
}  // namespace

HS_TEST_COMPONENT_NAMED(Soldier, "ReferenceTestSoldier") {
    t.field("target", &Soldier::target);
}

namespace {
// A type whose table takes over its base's: building it builds the base's first.
struct Sergeant : Component, ICombatant {
    int Health() const override { return 7; }
};
struct Captain : Sergeant {};
struct Medic : Component {};
}  // namespace

HS_TEST_COMPONENT_NAMED(Sergeant, "ReferenceTestSergeant") {}
HS_TEST_COMPONENT_NAMED(Captain, "ReferenceTestCaptain") {
    // Ties Captain's table to Sergeant's; ICombatant is reached through that base as well.
    t.inherit<Sergeant>();
}
HS_TEST_COMPONENT_NAMED(Medic, "ReferenceTestMedic") {}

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
    // Destroy is deferred: the objects are gone once this Step has finished, so the checks come
    // after it.
    w.Step(1 / 60.f);
    EXPECT_FALSE(Soldier::Instance);
    EXPECT_TRUE(Soldier::Instance == nullptr);
    // A destroyed target compares equal to nullptr yet stays set, which tells it from a Ref that
    // was never assigned.
    EXPECT_TRUE(Soldier::Instance.IsSet());
    EXPECT_FALSE(asInterface);
}

TEST(Ref, WorldTeardownLeavesStaticsAsNone) {
    {
        // The inner scope runs World's destructor before the last check, with no Destroy or Step
        // to help.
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
    // Lets the destruction finish before b is made, when an id could first be handed out again.
    w.Step(0.01f);
    GameObject* b = w.CreateGameObject("b");
    EXPECT_NE(b->GetInstanceID(), ida);
}

TEST(GetComponent, FindsInterfacesInChildrenAndParents) {
    World w;
    GameObject* root = w.CreateGameObject("root");
    GameObject* child = w.CreateGameObject("child", &root->transform());
    auto* s = child->AddComponent<Soldier>();
    // ICombatant is Soldier's second base, so the lookup must return the adjusted interface
    // pointer, as static_cast does.
    EXPECT_EQ(root->GetComponentInChildren<ICombatant>(), static_cast<ICombatant*>(s));
    EXPECT_EQ(root->GetComponent<ICombatant>(), nullptr);
    EXPECT_EQ(child->GetComponentInParent<Soldier>(), s);
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<ICombatant>(), nullptr);
    // Passing true includes inactive objects, which the plain call above skips.
    EXPECT_EQ(root->GetComponentInChildren<ICombatant>(true), static_cast<ICombatant*>(s));
}

// Lookups by type answer by each component's own type, asked again and again, for the type
// itself, its bases and its interfaces, whichever type was first asked for.
TEST(GetComponent, AnswersByEachComponentsOwnTypeForBasesAndInterfaces) {
    World w;
    GameObject* captain = w.CreateGameObject("captain");
    captain->AddComponent<Medic>();
    auto* c = captain->AddComponent<Captain>();  // the first use of both tables
    GameObject* sergeant = w.CreateGameObject("sergeant");
    auto* s = sergeant->AddComponent<Sergeant>();
    // The second round repeats the questions once answers for these types have already been given.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(captain->GetComponent<Captain>(), c);
        EXPECT_EQ(sergeant->GetComponent<Captain>(), nullptr);
        EXPECT_EQ(captain->GetComponent<Sergeant>(), static_cast<Sergeant*>(c));
        EXPECT_EQ(sergeant->GetComponent<Sergeant>(), s);
        EXPECT_EQ(captain->GetComponent<ICombatant>(), static_cast<ICombatant*>(c));
        EXPECT_EQ(sergeant->GetComponent<ICombatant>()->Health(), 7);
        EXPECT_EQ(sergeant->GetComponent<Medic>(), nullptr);
    }
    std::vector<Sergeant*> all;
    w.FindObjectsOfType(all);
    // Captain counts as a Sergeant, Medic does not, and the results come in creation order.
    EXPECT_EQ(all, (std::vector<Sergeant*>{c, s}));
}
