/*
 * Tests the file-backed preference store through real files in a temporary folder. Most tests open
 * several stores on one path, because a store reads the file when it is built and touches it again
 * in Save, so a second store shows what really reached the disk. Other tests damage, protect or
 * replace the file between those two moments. Errors go to a log whose sink collects them, which
 * lets a test demand exactly one report, or none.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "engine/services/preferences.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {
struct PrefsFile : ::testing::Test {
    fs::path dir;
    Log log;
    std::vector<std::string> errors;
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("hs_prefs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder name is built from the seed and the test name, so a repeated run can meet the
        // folder of one that ended before TearDown. It is emptied first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        log.AddSink([this](LogLevel l, const std::string& t) {
            if (l == LogLevel::Error) errors.push_back(t);
        });
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file() const { return (dir / "prefs.json").string(); }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next line opens the file.
    void Write(const std::string& text) { std::ofstream(file()) << text; }
};
}  // namespace

TEST_F(PrefsFile, RoundTripThroughTheFile) {
    {
        FilePreferences p(file(), log);
        EXPECT_FALSE(p.HasKey("LevelNumber"));
        EXPECT_EQ(p.GetInt("LevelNumber", 7), 7);
        p.SetInt("LevelNumber", 3);
        p.SetInt("Vibration_Allowed", 0);
        ASSERT_TRUE(p.Save());
    }
    FilePreferences again(file(), log);
    EXPECT_EQ(again.GetInt("LevelNumber"), 3);
    // A stored 0 wins over the default 1: the default is for missing keys, not for zero values.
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
        // Throws after the new content has been written beside the file but before it takes the
        // file's place. The old file is untouched at that point, so a reader still gets 2 and not
        // 5.
        p.beforeRename = [] { throw std::runtime_error("power cut"); };
        EXPECT_THROW(p.Save(), std::runtime_error);
    }
    FilePreferences after(file(), log);
    EXPECT_EQ(after.GetInt("LevelNumber"), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsFile, DamagedFileIsReportedOnceAndReadAsEmpty) {
    // Three kinds of damage: JSON that is cut off, a root that is not an object, and a value that
    // is not a number. In each case the store reads as empty.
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
    // The path treats a regular file as a folder, so nothing can be created there. Building the
    // store reports nothing; the single error comes from Save.
    FilePreferences p((dir / "prefs.json" / "inside-a-file.json").string(), log);
    p.SetInt("LevelNumber", 1);
    EXPECT_FALSE(p.Save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot save"), std::string::npos);
}

TEST_F(PrefsFile, SavesBuildOnWhatOthersSavedMeanwhile) {
    FilePreferences first(file(), log), second(file(), log);
    first.SetInt("LevelNumber", 4);
    ASSERT_TRUE(first.Save());
    // The second store still has its empty view of the file. Its Save has to add its own change to
    // what is on disk now, or the first store's LevelNumber would be lost.
    second.SetInt("Vibration_Allowed", 0);  // read before the first saved
    ASSERT_TRUE(second.Save());
    EXPECT_EQ(second.GetInt("LevelNumber"), 4);  // the store now holds what the file holds

    FilePreferences third(file(), log);
    // Only Vibration_Allowed is marked for removal here. Sound_Allowed reaches the file after this
    // store read it, and must survive this store's Save.
    third.DeleteKey("Vibration_Allowed");
    first.SetInt("Sound_Allowed", 1);
    ASSERT_TRUE(first.Save());
    ASSERT_TRUE(third.Save());  // removes only the key it removed
    FilePreferences after(file(), log);
    EXPECT_EQ(after.All(), (std::map<std::string, int>{{"LevelNumber", 4}, {"Sound_Allowed", 1}}));

    after.DeleteAll();  // a reset forgets everything, whoever saved it
    ASSERT_TRUE(after.Save());
    EXPECT_TRUE(FilePreferences(file(), log).All().empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(PrefsFile, ThreadsSavingOneFileAtOnceLoseNoUpdate) {
    // 8 threads with 25 saves each give 200 different keys. If two saves read the same old content
    // and both wrote it back, one key would be missing at the end.
    constexpr int kThreads = 8, kSaves = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Log own;  // each as a program of its own: read the file, change a key, save
            for (int i = 0; i < kSaves; ++i) {
                FilePreferences p(file(), own);
                p.SetInt("T" + std::to_string(t) + "_" + std::to_string(i), i);
                if (!p.Save() || !p.loadError().empty()) ++failed;
            }
        });
    }
    // The stored keys are counted after all threads have ended, so no save is still on its way.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failed, 0);
    const std::map<std::string, int> stored = FilePreferences(file(), log).All();
    int lost = 0;
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kSaves; ++i)
            lost += stored.count("T" + std::to_string(t) + "_" + std::to_string(i)) ? 0 : 1;
    EXPECT_EQ(lost, 0) << "of " << kThreads * kSaves << " saves";
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST_F(PrefsFile, SaveGoesThroughALinkKeepsTheModeAndRespectsWriteProtection) {
    fs::create_directories(dir / "real");
    const fs::path target = dir / "real" / "store.json";
    std::ofstream(target) << R"({"LevelNumber": 2})";
    fs::permissions(target, fs::perms(0640));
    // The link target is relative, so it is resolved from the folder that holds the link and not
    // from the working directory.
    fs::create_symlink("real/store.json", file());
    {
        FilePreferences p(file(), log);
        p.SetInt("LevelNumber", 3);
        ASSERT_TRUE(p.Save());
    }
    // Renaming a new file over the link would replace the link itself and leave the real file with
    // the old value 2.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(FilePreferences(target.string(), log).GetInt("LevelNumber"), 3);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0640));

    // On POSIX systems a rename needs write access to the folder, not to the file, so a read-only
    // file does not stop a replacement by itself. Save has to refuse on its own account.
    fs::permissions(target, fs::perms(0444));
    FilePreferences p(file(), log);
    p.SetInt("LevelNumber", 9);
    EXPECT_FALSE(p.Save());
    EXPECT_TRUE(p.saveRefusedReadOnly());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("cannot save preferences: the file is write-protected"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(FilePreferences(target.string(), log).GetInt("LevelNumber"), 3);
    fs::permissions(target, fs::perms(0644));
}

TEST_F(PrefsFile, WhatAKilledWriterLeftIsClearedAndBadKeysOrLaterDamageAreRefused) {
    Write(R"({"LevelNumber": 1})");
    const std::string leftover = file() + ".tmp-99999-0";
    std::ofstream(leftover) << "{\"LevelNu";  // a writer killed half-way through
    {
        FilePreferences p(file(), log);
        p.SetInt("LevelNumber", 2);
        ASSERT_TRUE(p.Save());
    }
    EXPECT_FALSE(fs::exists(leftover));

    FilePreferences p(file(), log);
    // The byte 0xFF never occurs in valid UTF-8, so this key cannot be written as JSON text.
    p.SetInt("Bad\xff", 1);
    EXPECT_FALSE(p.Save());  // an error, not an exception from the JSON library
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("not valid UTF-8"), std::string::npos) << errors[0];

    errors.clear();
    FilePreferences later(file(), log);
    Write("{\"LevelNumber\": ");  // damaged by someone else after it was read
    later.SetInt("Sound_Allowed", 1);
    EXPECT_FALSE(later.Save());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("damaged since it was read"), std::string::npos) << errors[0];
    std::ifstream in(file());
    // The refused save leaves the damaged text byte for byte as it was, so whatever can still be
    // recovered from it is not overwritten.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"LevelNumber\": ");
}
