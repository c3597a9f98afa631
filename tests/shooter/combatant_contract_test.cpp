// The combatant contract's shared pieces and the tuning component.
#include <gtest/gtest.h>

#include "engine/scene/asset_library.h"
#include "shooter/app_constants.h"
#include "shooter/blast_target.h"

using namespace hs;

// Names are skipped by substring, whatever the case, and list order decides among the rest. With
// WHITE_body, snowWhite and Blue the first two are passed over, so the answer is index 2. Whit and
// hite each lack the whole word, so index 0 stands. An empty list gives null, as does one where
// every name has the word.
TEST(MainMaterial, IsTheFirstMaterialWithoutWhiteInItsNameInAnyCase) {
    struct Case {
        std::vector<std::string> names;
        int expected;  // index of the answer, -1 for none
    };
    const Case cases[] = {
        {{"White", "Red"}, 1}, {{"WHITE_body", "snowWhite", "Blue"}, 2},
        {{"wHiTe"}, -1},       {{"Red", "White"}, 0},
        {{"", "Red"}, 0},  // a name without the word qualifies, even an empty one
        {{"Whit", "hite"}, 0}, {{}, -1},
    };
    for (const Case& c : cases) {
        std::vector<Material> materials;
        for (const std::string& n : c.names) materials.emplace_back(n);
        const Material* main = MainMaterialOf(materials);
        SCOPED_TRACE(testing::PrintToString(c.names));
        // The -1 case has to branch off here, since materials[-1] would read outside the vector.
        if (c.expected < 0)
            EXPECT_EQ(main, nullptr);
        else
            EXPECT_EQ(main, &materials[c.expected]);  // the list's own element
    }
}

TEST(AllieSoldierInfo, NamesTheLeaderAndTheRecruitAndForgetsThemWhenDestroyed) {
    World w;
    GameObject* leader = w.CreateGameObject("Leader");
    GameObject* recruit = w.CreateGameObject("Recruit");
    leader->transform().SetPosition({1, 2, 3});
    std::vector<AllieSoldierInfo> allies{{leader, recruit, nullptr}};
    // Copied while both objects are alive, so the last checks show that a copied entry notices the
    // destruction by itself.
    std::vector<AllieSoldierInfo> copy = allies;

    ASSERT_NE(copy[0].PositionTransform(), nullptr);
    EXPECT_EQ(copy[0].PositionTransform(), &leader->transform());
    EXPECT_TRUE(copy[0].AllieObject == recruit);
    EXPECT_FALSE(copy[0].SoldierInfo);

    w.Destroy(leader);
    w.Destroy(recruit);
    // A whole frame passes before the checks, which lets both destroy requests take effect.
    w.Step(1.0f / 60);
    EXPECT_EQ(copy[0].PositionTransform(), nullptr);
    EXPECT_FALSE(copy[0].AllieObject);
}

TEST(AppConstants, HoldsTheTuningDefaultsAndFixesThePlayPitchOnStart) {
    World w;
    auto lib = AssetLibrary::Open(std::string(HS_TEST_DATA) + "/shooter/match");
    w.SetSceneSource(lib);
    w.LoadSceneNow(0);
    // Set on creation, before anything in the scene starts.
    AppConstants* k = AppConstants::Instance.get();
    // Ends the test if loading left no instance, because the checks below go through this pointer.
    ASSERT_NE(k, nullptr);
    EXPECT_FALSE(k->hasStarted());

    EXPECT_FLOAT_EQ(k->PlayerShootRange, 13);
    EXPECT_FLOAT_EQ(k->EnemyShootRange, 10);
    EXPECT_FLOAT_EQ(k->BulletRange, 10);
    EXPECT_FLOAT_EQ(k->HealthAdditionOnAllieMade, 5);
    EXPECT_FLOAT_EQ(k->DistanceMax, 56.5f);
    EXPECT_FLOAT_EQ(k->DistanceMin, 45.6f);
    EXPECT_FLOAT_EQ(k->xAngleMax, 46);
    EXPECT_FLOAT_EQ(k->xAngleMin, 31);
    EXPECT_EQ(k->EnemyCount, 0);
    EXPECT_EQ(k->EnemiesDied, 0);
    EXPECT_EQ(k->AllieTemplate.name, "FreeSoldier");
    ASSERT_EQ(k->PickableTemplates.size(), 1u);
    EXPECT_STREQ(AppConstants::Vibration_Pref_Key, "Vibration_Allowed");
    EXPECT_STREQ(AppConstants::Sound_Pref_Key, "Sound_Allowed");

    // Neither the loaded 31 nor the final 35, so the check below can pass only if the first frame
    // overwrites the field.
    k->xAngleMin = 20;  // whatever the scene holds
    w.Step(1.0f / 60);
    EXPECT_FLOAT_EQ(k->xAngleMin, 35);
}
