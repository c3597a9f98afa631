// The vibration and sound settings and the haptic patterns, through the frame loop.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/haptics_n_sound_manager.h"

using namespace hs;

namespace {

// Every test gets its own world. The hook set in SetUp copies each pattern the service receives
// into played, in order, so the tests judge what arrives there.
struct Haptics : ::testing::Test {
    World w;
    std::vector<HapticPattern> played;
    HapticsNSoundManager* manager = nullptr;

    void SetUp() override {
        w.services.haptics->onPlay = [this](const HapticPattern& p) { played.push_back(p); };
    }
    // A scene object carrying the manager, started by one frame.
    void StartManager() {
        // The name matters: the first test expects it back as the host of each pattern.
        GameObject* go = w.CreateGameObject("Haptics");
        manager = go->AddComponent<HapticsNSoundManager>();
        w.Step(1.0f / 60);
    }
    // Calls the operations by name through the world, so their registration is tested too. A
    // failed ASSERT here leaves only this helper, not the calling test.
    void PlayAll() {
        for (const char* op :
             {"PlaySelfDamageHaptics", "PlayBulletFireHaptics", "PlayEnemyDeathHaptic"})
            ASSERT_TRUE(w.CallOperation(*manager, op));
    }
};

}  // namespace

TEST_F(Haptics, EachPatternReachesTheServiceWithEveryParameter) {
    StartManager();
    EXPECT_EQ(HapticsNSoundManager::Instance.get(), manager);
    PlayAll();
    manager->PlaySelfDamageHaptics();  // a request while another plays is passed on as well

    struct Expected {
        float intensity, sharpness, duration;
    };
    // Three rows for PlayAll in its calling order, then the repeated self-damage request.
    const Expected expected[] = {
        {0.4f, 1, 0.3f}, {0.2f, 1, 0.2f}, {0.2f, 1, 0.2f}, {0.4f, 1, 0.3f}};
    // Has to stop the test on a mismatch, as the loop below indexes expected by the size of
    // played.
    ASSERT_EQ(played.size(), std::size(expected));
    for (size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(i);
        const HapticPattern& p = played[i];
        EXPECT_FLOAT_EQ(p.intensity, expected[i].intensity);
        EXPECT_FLOAT_EQ(p.sharpness, expected[i].sharpness);
        EXPECT_FLOAT_EQ(p.duration, expected[i].duration);
        EXPECT_EQ(p.fallback, HapticFallback::LightImpact);
        EXPECT_EQ(p.host, "Haptics");
        EXPECT_TRUE(p.rumbleControllers);
        EXPECT_EQ(p.controllerNumber, -1);
        EXPECT_TRUE(p.threaded);
        EXPECT_TRUE(p.fullIntensity);
    }
}

TEST_F(Haptics, AnyStoredVibrationValueOtherThanOneSilencesEveryPattern) {
    // All passes share one world, so each adds another manager and played is emptied first. The
    // settings are stored before StartManager so that the new manager finds them in place.
    for (int stored : {0, 2, -1}) {
        SCOPED_TRACE(stored);
        played.clear();
        w.services.prefs->SetInt("Vibration_Allowed", stored);
        w.services.prefs->SetInt("Sound_Allowed", stored);
        StartManager();
        EXPECT_FALSE(manager->VibrationAllowed());
        EXPECT_FALSE(manager->SoundAllowed());
        PlayAll();
        EXPECT_TRUE(played.empty());
        EXPECT_EQ(w.services.prefs->GetInt("Vibration_Allowed"), stored);  // left as stored
    }
}

TEST_F(Haptics, TheFirstRunStoresBothSettingsAsAllowedAndSavesThem) {
    const auto path = std::filesystem::temp_directory_path() / "hs_haptics_prefs_test.json";
    // A file left by an interrupted run would make this something other than a first run.
    std::filesystem::remove(path);
    // Swapped in before the manager starts, so that its defaults go to the file.
    w.services.prefs = std::make_shared<FilePreferences>(path.string(), w.log());

    StartManager();
    EXPECT_TRUE(manager->VibrationAllowed());
    EXPECT_TRUE(manager->SoundAllowed());
    PlayAll();
    EXPECT_EQ(played.size(), 3u);

    // Saved at once: a new app run reads both back from the file.
    Log log;
    // A second reader sees only what reached the disk, not values still held in memory. Comparing
    // the whole map also catches stray keys.
    FilePreferences reread(path.string(), log);
    EXPECT_EQ(reread.All(),
              (std::map<std::string, int>{{"Sound_Allowed", 1}, {"Vibration_Allowed", 1}}));
    std::filesystem::remove(path);
}
