// `heelsquad check` and `heelsquad prefs`.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/cli_test_support.h"

using namespace cli_test;
using hs::Json;

// Passing files are reported on standard output and failing ones on standard error, so each stream
// is checked on its own. One failing file is enough to turn the exit code from 0 to 2, while the
// good files in the same call still get their ok line.
TEST(CheckCommand, GoodFilesAreOkAndBadOnesNamedWithTheirPlace) {
    const std::string scenes = AssetsDir() + "/scenes/";
    Result good = RunCli({"check", scenes + "probe.json", scenes + "second.json"});
    EXPECT_EQ(good.code, 0) << good.err;
    EXPECT_EQ(good.out, scenes + "probe.json: ok\n" + scenes + "second.json: ok\n");

    Result mixed = RunCli(
        {"check", scenes + "probe.json", scenes + "bad_field.json", scenes + "missing.json"});
    EXPECT_EQ(mixed.code, 2);
    EXPECT_EQ(mixed.out, scenes + "probe.json: ok\n");  // every file is checked, not just the first
    EXPECT_NE(mixed.err.find("bad_field.json: /objects/0/components/CliProbe/speed: expected "
                             "number, got \"fast\""),
              std::string::npos)
        << mixed.err;
    // This file comes last, after one that has already failed, so its message also shows that a
    // failure does not end the run.
    EXPECT_NE(mixed.err.find(scenes + "missing.json: cannot read"), std::string::npos) << mixed.err;
}

TEST(CheckCommand, TemplatesResolveAgainstTheFilesOwnAssetsFolder) {
    TempDir dir;
    std::filesystem::create_directories(dir.Path("assets/scenes"));
    std::filesystem::create_directories(dir.Path("assets/templates/cli"));
    WriteFile(dir.Path("assets/templates/cli/Crate.json"),
              R"({"template": {"name": "Crate", "components": {"CliProbe": {"speed": 1}}}})");
    WriteFile(dir.Path("assets/scenes/uses_template.json"),
              R"({"objects": [{"name": "Spawner", "components": {"CliProbe": {"speed": 1}}}]})");
    Result ok = RunCli({"check", dir.Path("assets/scenes/uses_template.json"),
                        dir.Path("assets/templates/cli/Crate.json")});
    EXPECT_EQ(ok.code, 0) << ok.err;

    // The name is a number here. The reported place starts at /template because the path is
    // counted from the root of the file, not from the object inside it.
    WriteFile(dir.Path("assets/templates/cli/Broken.json"), R"({"template": {"name": 3}})");
    Result bad = RunCli({"check", dir.Path("assets/templates/cli/Broken.json")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("Broken.json: /template/name: expected string"), std::string::npos)
        << bad.err;
    EXPECT_EQ(RunCli({"check"}).code, 2);  // no file at all
}

// The product program knows only the games' components: every shipped file must pass its check
// (the test program also knows the examples', which the product does not carry).
TEST(CheckCommand, TheProductProgramPassesEveryShippedFile) {
    const cli_test::ChildResult r = cli_test::RunChild({"check", HS_ASSETS_DIR});
    EXPECT_EQ(r.code, 0) << r.err;
    // Asked for besides the exit code, so that a message that leaves the code at 0 still fails the
    // test.
    EXPECT_EQ(r.err, "");
}

TEST(CheckCommand, AFolderStandsForEveryJsonFileUnderIt) {
    TempDir dir;
    const std::string assets = dir.Path("assets");
    std::filesystem::create_directories(assets + "/scenes");
    std::filesystem::create_directories(assets + "/templates/cli/deep");
    std::filesystem::create_directories(assets + "/empty");
    // The scene path is relative to the folder of build.json: scenes/a.json stands for
    // assets/scenes/a.json.
    WriteFile(assets + "/build.json", R"({"scenes": ["scenes/a.json"]})");
    WriteFile(assets + "/scenes/a.json", R"({"objects": [{"name": "A"}]})");
    WriteFile(assets + "/templates/cli/Crate.json",
              R"({"template": {"name": "Crate", "components": {"CliProbe": {"speed": 1}}}})");
    WriteFile(assets + "/templates/cli/deep/Broken.json", R"({"template": {"name": 3}})");
    WriteFile(assets + "/notes.txt", "not a scene");

    Result r = RunCli({"check", assets});
    EXPECT_EQ(r.code, 2);
    // The whole text is compared, so the order counts too: sorted by path, although the C++
    // library leaves the order of directory iteration unspecified. notes.txt must get no line, and
    // Broken.json, two folders further down, shows up only among the errors.
    EXPECT_EQ(r.out, assets + "/build.json: ok\n" + assets + "/scenes/a.json: ok\n" + assets +
                         "/templates/cli/Crate.json: ok\n");
    EXPECT_NE(r.err.find("Broken.json: /template/name: expected string"), std::string::npos)
        << r.err;

    // Checking a build list includes looking for the scenes it names. The place /scenes/0 is the
    // zero-based index of the entry whose file is absent.
    WriteFile(assets + "/build.json", R"({"scenes": ["scenes/gone.json"]})");
    Result gone = RunCli({"check", assets + "/build.json"});
    EXPECT_EQ(gone.code, 2);
    EXPECT_NE(gone.err.find("build.json: /scenes/0: scene file \"scenes/gone.json\" not found"),
              std::string::npos)
        << gone.err;
    // Nothing to check counts as a failure; with exit code 0, a wrong path in a script would look
    // like a pass.
    Result empty = RunCli({"check", assets + "/empty"});
    EXPECT_EQ(empty.code, 2);
    EXPECT_NE(empty.err.find("a folder without .json files"), std::string::npos) << empty.err;
}

TEST(PrefsCommand, SetGetListRoundTrip) {
    TempDir dir;
    std::string file = dir.Path("sub/prefs.json");  // the folder is made on the first save
    auto prefs = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "prefs");
        args.push_back("--prefs");
        args.push_back(file);
        return RunCli(args);
    };
    EXPECT_EQ(prefs({"set", "Level", "3"}).code, 0);
    EXPECT_EQ(prefs({"set", "Vibration", "-1"}).code, 0);
    // A leading plus is accepted but not kept: the list below prints Coins=250.
    EXPECT_EQ(prefs({"set", "Coins", "+250"}).code, 0);
    Result get = prefs({"get", "Level"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "3\n");
    Result list = prefs({"list"});
    EXPECT_EQ(list.code, 0);
    // Sorted by key, not by the order of the set calls, which was Level, Vibration, Coins.
    EXPECT_EQ(list.out, "Coins=250\nLevel=3\nVibration=-1\n");

    Result missing = prefs({"get", "Nope"});
    // A key that is not there gives 1, unlike the 2 for bad input. Standard output stays empty, so
    // a script that captures it cannot take the message for a value.
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "prefs get Nope: no value stored under this key in " + file + "\n");

    EXPECT_EQ(prefs({"delete", "Level"}).code, 0);
    Result again = prefs({"delete", "Level"});
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("prefs delete Level: no value stored"), std::string::npos);
    EXPECT_EQ(prefs({"list"}).out, "Coins=250\nVibration=-1\n");

    // The option may also come before the action.
    Result before = RunCli({"prefs", "--prefs", file, "get", "Coins"});
    EXPECT_EQ(before.out, "250\n");

    // A reset forgets everything: the game starts as on a fresh install.
    EXPECT_EQ(prefs({"reset"}).code, 0);
    EXPECT_EQ(prefs({"list"}).out, "");
    EXPECT_EQ(prefs({"get", "Coins"}).code, 1);
}

TEST(PrefsCommand, BadValuesDamagedFilesAndUnwritablePlacesAreReported) {
    TempDir dir;
    std::string file = dir.Path("prefs.json");
    // The text must be an integer from end to end, so 3x is refused despite its leading digit, and
    // 99999999999 is refused because it lies beyond the 32-bit limit of 2147483647.
    for (const char* value : {"ten", "1.5", "", "99999999999", "3x"}) {
        Result r = RunCli({"prefs", "set", "Level", value, "--prefs", file});
        EXPECT_EQ(r.code, 2) << value;
        EXPECT_NE(r.err.find("expected an integer value, got \"" + std::string(value) + "\""),
                  std::string::npos)
            << r.err;
    }
    // The value is checked before anything is saved: after five refused calls the file has still
    // not been created.
    EXPECT_FALSE(std::filesystem::exists(file));

    // This is valid JSON with a value of the wrong type, which counts as damage just as unreadable
    // text would. The message therefore names both the file and the key.
    WriteFile(file, R"({"Level": "three"})");
    // delete stands beside the reading actions here: it refuses a damaged file instead of
    // rewriting it. After the insert below, args[1] is the action's name.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"get", "Level"}, {"list"}, {"delete", "Level"}}) {
        args.insert(args.begin(), "prefs");
        args.insert(args.end(), {"--prefs", file});
        Result r = RunCli(args);
        EXPECT_EQ(r.code, 2) << args[1];
        EXPECT_NE(r.err.find(file + ": damaged preferences file"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("/Level: expected integer"), std::string::npos) << r.err;
    }
    // set starts a fresh file and keeps the damaged one for repair.
    Result set = RunCli({"prefs", "set", "Level", "4", "--prefs", file});
    EXPECT_EQ(set.code, 0) << set.err;
    EXPECT_NE(set.err.find("damaged preferences file"), std::string::npos);
    // Compared as raw text: the copy set aside has to keep the old content byte for byte.
    EXPECT_EQ(ReadFile(file + ".damaged"), R"({"Level": "three"})");
    EXPECT_EQ(RunCli({"prefs", "get", "Level", "--prefs", file}).out, "4\n");

    // A regular file in the place of the parent folder makes the save fail for every user, even
    // for root, whom permission bits would not stop.
    WriteFile(dir.Path("plain"), "");
    std::string unwritable =
        dir.Path("plain") + "/prefs.json";  // a file stands where a folder should
    Result r = RunCli({"prefs", "set", "Level", "1", "--prefs", unwritable});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(unwritable + ": cannot save preferences"), std::string::npos) << r.err;
}

TEST(PrefsCommand, ManyProcessesSettingAtOnceLoseNoKey) {
    TempDir dir;
    const std::string file = dir.Path("prefs.json");
    constexpr int kRounds = 6, kAtOnce = 16;
    int failed = 0, lost = 0;
    for (int round = 0; round < kRounds; ++round) {
        // All 16 processes of a round are started before the first Wait, so that their saves
        // overlap. Each must read the store, add its key and write it back; if two could read the
        // same old state, the later save would drop the other's key.
        std::vector<std::unique_ptr<Child>> children;
        for (int i = 0; i < kAtOnce; ++i)
            children.push_back(std::make_unique<Child>(std::vector<std::string>{
                "prefs", "set", "K" + std::to_string(round) + "_" + std::to_string(i),
                std::to_string(i), "--prefs", file}));
        for (auto& child : children) {
            if (child->Wait() != 0) {
                ++failed;
                ADD_FAILURE() << child->err();
            }
        }
    }
    Result list = RunCli({"prefs", "list", "--prefs", file});
    ASSERT_EQ(list.code, 0) << list.err;
    for (int round = 0; round < kRounds; ++round)
        for (int i = 0; i < kAtOnce; ++i) {
            // The newline added in the search makes the value match to its end: without it, K0_1=1
            // would also be found in a wrong K0_1=15.
            const std::string line =
                "K" + std::to_string(round) + "_" + std::to_string(i) + "=" + std::to_string(i);
            lost += list.out.find(line + "\n") == std::string::npos ? 1 : 0;
        }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(lost, 0) << "of " << kRounds * kAtOnce << " acknowledged keys";
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(PrefsCommand, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    const std::string file = dir.Path("prefs.json");
    // A big store, so that a save takes long enough to be killed in the middle of it.
    std::string text = "{\"Level\": 0";
    constexpr int kKeys = 10000;
    for (int i = 0; i < kKeys; ++i)
        text += ", \"Coins" + std::to_string(i) + "\": " + std::to_string(i);
    WriteFile(file, text + "}");
    // The timed save runs in a child process like the ones killed below, so the measured time
    // includes the same start-up cost. It also leaves Level at 1, the value that stored starts
    // from.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunChild({"prefs", "set", "Level", "1", "--prefs", file}).code, 0);
    const auto saveTime = std::chrono::steady_clock::now() - start;

    std::mt19937 random(7);
    int killed = 0, torn = 0, stored = 1;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const int next = stored + 1;
        Child child({"prefs", "set", "Level", std::to_string(next), "--prefs", file});
        // Delays run from 0 to 120% of the measured time, in clock ticks: for a save of 100 ms, up
        // to 120 ms. The kills thus spread over the whole run, and some may come after its end.
        std::uniform_int_distribution<long long> when(0, saveTime.count() * 6 / 5);
        std::this_thread::sleep_for(std::chrono::steady_clock::duration(when(random)));
        ::kill(child.pid(), SIGKILL);
        const int code = child.Wait();
        // A child ended by SIGKILL is reported as 128 + 9 = 137; one that finished before the
        // signal does not count as killed.
        killed += code == 128 + SIGKILL ? 1 : 0;
        // Looked at as text (parsing it whole every time is slow in the sanitizer build): a
        // torn file is the start of one, without its last key and closing brace.
        const std::string now = ReadFile(file);
        const std::string lastKey = "\"Coins" + std::to_string(kKeys - 1) + "\": ";
        const size_t at = now.find("\"Level\": ");
        // Cuts out the digits after the key, whose quoted name, colon and space take 9 characters.
        // With the key at 4 and a comma at 15, the length is 15 - 4 - 9 = 2, as for 12. Without
        // the key the result is empty and matches neither allowed value.
        const std::string level = at == std::string::npos
                                      ? ""
                                      : now.substr(at + 9, now.find_first_of(",\n", at) - at - 9);
        // Three things must hold together: the closing brace and newline at the end, the last
        // Coins key with its value, and a Level that is either the old or the new number.
        const bool whole = now.size() > 2 && now.compare(now.size() - 2, 2, "}\n") == 0 &&
                           now.find(lastKey + std::to_string(kKeys - 1)) != std::string::npos &&
                           (level == std::to_string(stored) || level == std::to_string(next));
        if (!whole) {
            ++torn;
            ADD_FAILURE() << "attempt " << attempt << ": " << now.substr(0, 200);
        }
        // The file decides, not the exit code: a process can be killed after its new file is in
        // place but before it exits. If 6 was stored that way, the next attempt must accept 6 as
        // the old value and write 7.
        if (level == std::to_string(next)) stored = next;
    }
    RecordProperty("killed", killed);
    EXPECT_EQ(torn, 0);
    // The file is parsed in full just once, at the end: the 10000 Coins keys plus Level.
    EXPECT_EQ(Json::parse(ReadFile(file)).size(), kKeys + 1u);
    EXPECT_GT(killed, 10);  // most runs were cut short, not finished before the kill
    // The next save clears whatever temporary files the killed ones left.
    ASSERT_EQ(RunCli({"prefs", "set", "Level", "0", "--prefs", file}).code, 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path("")))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(PrefsCommand, LinksModesWriteProtectionAndBadKeys) {
    namespace fs = std::filesystem;
    TempDir dir;
    fs::create_directories(dir.Path("real"));
    const std::string target = dir.Path("real/prefs.json"), link = dir.Path("prefs.json");
    WriteFile(target, R"({"Level": 2})");
    fs::permissions(target, fs::perms(0600));
    fs::create_symlink(target, link);
    EXPECT_EQ(RunCli({"prefs", "set", "Level", "3", "--prefs", link}).code, 0);
    // The save has to reach the file behind the link. Renaming a new file onto the link's own path
    // would replace the link and leave the target at its old value.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Json::parse(ReadFile(target)), Json::parse(R"({"Level": 3})"));
    // The owner-only mode must survive the save; a newly created file would otherwise get its mode
    // from the umask.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms(0600));

    // A write-protected file or folder: refused, nothing touched.
    fs::permissions(target, fs::perms(0400));
    // On POSIX systems a rename over a file needs write permission on the folder only, so the
    // file's own mode would not stop a save done that way. All three changing actions must refuse,
    // and the message names the path as given, the link.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"set", "Level", "4"}, {"delete", "Level"}, {"reset"}}) {
        args.insert(args.begin(), "prefs");
        args.insert(args.end(), {"--prefs", link});
        Result r = RunCli(args);
        EXPECT_EQ(r.code, 2) << args[1];
        EXPECT_EQ(r.err, link + ": cannot save preferences: the file is write-protected\n");
    }
    EXPECT_EQ(RunCli({"prefs", "get", "Level", "--prefs", link}).out, "3\n");  // reading is fine
    fs::permissions(target, fs::perms(0600));
    // The file is writable again, so only the folder can be the reason now: 0500 allows entering
    // and reading it but not creating or renaming files in it.
    fs::permissions(dir.Path("real"), fs::perms(0500));
    Result folder = RunCli({"prefs", "set", "Level", "4", "--prefs", target});
    // Restored before the checks, because nothing inside the folder can be removed without write
    // permission on it.
    fs::permissions(dir.Path("real"), fs::perms(0700));
    EXPECT_EQ(folder.code, 2);
    EXPECT_NE(folder.err.find("the folder " + dir.Path("real") + " is write-protected"),
              std::string::npos)
        << folder.err;
    EXPECT_EQ(Json::parse(ReadFile(target)), Json::parse(R"({"Level": 3})"));

    // The bytes FF and FE never occur in UTF-8. The message shows each as U+FFFD, the bytes EF BF
    // BD, so the error text itself stays valid UTF-8. Reading actions refuse such a key too, with
    // 2 instead of the 1 for an absent key.
    for (const char* op : {"set", "get", "delete"}) {
        std::vector<std::string> args = {"prefs", op, "Lev\xff\xfe"};
        if (std::string(op) == "set") args.push_back("1");
        args.insert(args.end(), {"--prefs", target});
        Result r = RunCli(args);
        EXPECT_EQ(r.code, 2) << op;
        EXPECT_EQ(r.err, std::string("prefs ") + op +
                             " \"Lev\xef\xbf\xbd\xef\xbf\xbd\": the key is not valid UTF-8\n");
    }
}

TEST(PrefsCommand, OutputThatCannotBeWrittenIsAFailure) {
    TempDir dir;
    const std::string file = dir.Path("prefs.json");
    ASSERT_EQ(RunCli({"prefs", "set", "Level", "3", "--prefs", file}).code, 0);
    for (const char* op : {"list", "get"}) {
        std::vector<std::string> args = {"prefs", op, "--prefs", file};
        if (std::string(op) == "get") args.push_back("Level");
        // On Linux, /dev/full fails each write with "no space left". The lookup itself succeeds,
        // so the exit code 1 can come only from the output. Buffered output may meet the error
        // only when flushed, so the result of the flush matters as well.
        ChildResult full = RunChild(args, ChildStdout::ToFile("/dev/full"));
        EXPECT_EQ(full.code, 1) << op;
        EXPECT_EQ(full.err, "heelsquad: standard output: cannot write: No space left on device\n");
        // With the descriptor closed, the write fails with a different system error, and the
        // message has to pass that reason on.
        ChildResult closed = RunChild(args, ChildStdout::Closed());
        EXPECT_EQ(closed.code, 1) << op;
        EXPECT_EQ(closed.err, "heelsquad: standard output: cannot write: Bad file descriptor\n");
    }
    // The same list with a working output succeeds, so the failures above were not caused by the
    // store.
    ChildResult fine = RunChild({"prefs", "list", "--prefs", file});
    EXPECT_EQ(fine.code, 0) << fine.err;
    EXPECT_EQ(fine.out, "Level=3\n");
}
