/*
 * Checks that preferences survive on disk, that an interrupted save leaves the earlier values in
 * force, and that bad content or an unusable path is reported through the log. The save tests open
 * a second FilePreferences on the same path to play a later run of the program. A log sink gathers
 * error lines, so an empty errors list means that nothing was reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/services/preferences.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {
struct PrefsFile : ::testing::Test {
    fs::path dir;
    Log log;
    std::vector<std::string> errors;
    void SetUp() override {
        // Seed and test name together keep tests that run side by side out of each other's folder.
        // Leftovers under the same name are removed before use.
        dir = fs::temp_directory_path() /
              ("hs_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.AddSink([this](LogLevel l, const std::string& t) {
            if (l == LogLevel::Error) errors.push_back(t);
        });
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file() const { return (dir / "prefs.json").string(); }
    void Write(const std::string& text) { std::ofstream(file()) << text; }
};
}  // namespace

TEST_F(PrefsFile, RoundTripThroughTheFile) {
    {
        // The inner block ends this object before the file is opened again, so the values below
        // can only come from disk.
        FilePreferences p(file(), log);
        EXPECT_FALSE(p.HasKey("LevelNumber"));
        EXPECT_EQ(p.GetInt("LevelNumber", 7), 7);
        p.SetInt("LevelNumber", 3);
        p.SetInt("Vibration_Allowed", 0);
        ASSERT_TRUE(p.Save());
    }
    FilePreferences again(file(), log);
    EXPECT_EQ(again.GetInt("LevelNumber"), 3);
    EXPECT_EQ(again.GetInt("Vibration_Allowed", 1), 0);
    EXPECT_TRUE(errors.empty());
    EXPECT_FALSE(fs::exists(file() + ".tmp"));
}

TEST_F(PrefsFile, CrashBetweenWriteAndRenameKeepsTheOldValue) {
    {
        FilePreferences p(file(), log);
        p.SetInt("LevelNumber", 2);
        ASSERT_TRUE(p.Save());
    }
    {
        FilePreferences p(file(), log);
        p.SetInt("LevelNumber", 5);
        // The hook runs once the new content is written but before it replaces prefs.json.
        // Throwing here leaves the old file in place, so 2 and not 5 is read back.
        p.beforeRename = [] { throw std::runtime_error("power cut"); };
        EXPECT_THROW(p.Save(), std::runtime_error);
    }
    FilePreferences after(file(), log);
    EXPECT_EQ(after.GetInt("LevelNumber"), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsFile, DamagedFileIsReportedOnceAndReadAsEmpty) {
    // Three kinds of damage: JSON that is cut off, a top level that is not an object, and a value
    // of the wrong type.
    for (const char* text : {"{\"LevelNumber\": 3", "[1,2]", "{\"LevelNumber\": \"three\"}"}) {
        errors.clear();
        Write(text);
        FilePreferences p(file(), log);
        EXPECT_FALSE(p.HasKey("LevelNumber")) << text;
        ASSERT_EQ(errors.size(), 1u) << text;
        EXPECT_NE(errors[0].find("prefs.json"), std::string::npos);
        EXPECT_EQ(p.loadError(), errors[0]);
    }
}

TEST_F(PrefsFile, UnwritableLocationIsAnErrorNotACrash) {
    Write("{}");
    // prefs.json is a regular file, so nothing can be created beneath it, and the save fails
    // without relying on folder permissions.
    FilePreferences p((dir / "prefs.json" / "inside-a-file.json").string(), log);
    p.SetInt("LevelNumber", 1);
    EXPECT_FALSE(p.Save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot save"), std::string::npos);
}
