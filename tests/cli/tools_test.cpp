// `heelsquad check` and `heelsquad prefs`.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/cli/cli_test_support.h"

using namespace cli_test;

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

    WriteFile(dir.Path("assets/templates/cli/Broken.json"), R"({"template": {"name": 3}})");
    Result bad = RunCli({"check", dir.Path("assets/templates/cli/Broken.json")});
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("Broken.json: /template/name: expected string"), std::string::npos)
        << bad.err;
    EXPECT_EQ(RunCli({"check"}).code, 2);  // no file at all
}

TEST(CheckCommand, AFolderStandsForEveryJsonFileUnderIt) {
    TempDir dir;
    const std::string assets = dir.Path("assets");
    std::filesystem::create_directories(assets + "/scenes");
    std::filesystem::create_directories(assets + "/templates/cli/deep");
    std::filesystem::create_directories(assets + "/empty");
    WriteFile(assets + "/build.json", R"({"scenes": ["scenes/a.json"]})");
    WriteFile(assets + "/scenes/a.json", R"({"objects": [{"name": "A"}]})");
    WriteFile(assets + "/templates/cli/Crate.json",
              R"({"template": {"name": "Crate", "components": {"CliProbe": {"speed": 1}}}})");
    WriteFile(assets + "/templates/cli/deep/Broken.json", R"({"template": {"name": 3}})");
    WriteFile(assets + "/notes.txt", "not a scene");

    Result r = RunCli({"check", assets});
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, assets + "/build.json: ok\n" + assets + "/scenes/a.json: ok\n" + assets +
                         "/templates/cli/Crate.json: ok\n");
    EXPECT_NE(r.err.find("Broken.json: /template/name: expected string"), std::string::npos)
        << r.err;

    WriteFile(assets + "/build.json", R"({"scenes": ["scenes/gone.json"]})");
    Result gone = RunCli({"check", assets + "/build.json"});
    EXPECT_EQ(gone.code, 2);
    EXPECT_NE(gone.err.find("build.json: /scenes/0: scene file \"scenes/gone.json\" not found"),
              std::string::npos)
        << gone.err;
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
    EXPECT_EQ(prefs({"set", "Coins", "+250"}).code, 0);
    Result get = prefs({"get", "Level"});
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "3\n");
    Result list = prefs({"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.out, "Coins=250\nLevel=3\nVibration=-1\n");

    Result missing = prefs({"get", "Nope"});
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
    for (const char* value : {"ten", "1.5", "", "99999999999", "3x"}) {
        Result r = RunCli({"prefs", "set", "Level", value, "--prefs", file});
        EXPECT_EQ(r.code, 2) << value;
        EXPECT_NE(r.err.find("expected an integer value, got \"" + std::string(value) + "\""),
                  std::string::npos)
            << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(file));

    WriteFile(file, R"({"Level": "three"})");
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
    EXPECT_EQ(ReadFile(file + ".damaged"), R"({"Level": "three"})");
    EXPECT_EQ(RunCli({"prefs", "get", "Level", "--prefs", file}).out, "4\n");

    WriteFile(dir.Path("plain"), "");
    std::string unwritable =
        dir.Path("plain") + "/prefs.json";  // a file stands where a folder should
    Result r = RunCli({"prefs", "set", "Level", "1", "--prefs", unwritable});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(unwritable + ": cannot save preferences"), std::string::npos) << r.err;
}
