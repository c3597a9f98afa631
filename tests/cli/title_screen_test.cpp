// The title screen through the runner: its buttons switch the run to the chosen game's build
// list and open its scene 0. The fixture's title names race.json (one scene, race_start) and
// shooter.json (arena_a, arena_b); broken_title's shooter build does not exist.
#include <gtest/gtest.h>

#include "tests/support/cli_test_support.h"

using namespace cli_test;
using hs::Json;

namespace {

struct Choice {
    const char* name;
    const char* build;
    const char* script;  // empty: the autopilot plays
    std::vector<std::string> scenes;
    const char* error;  // expected in an error line; empty: none
};

}  // namespace

TEST(TitleScreen, AButtonOpensScene0OfItsGamesBuildAndABadBuildKeepsTheTitleUp) {
    const Choice choices[] = {
        {"race",
         "title.json",
         R"([{"at": 0.5, "press": "Canvas/HeelsRace"}])",
         {"title", "race_start"},
         ""},
        {"shooter",
         "title.json",
         R"([{"at": 0.5, "press": "Canvas/SquadShooter"}])",
         {"title", "arena_a"},
         ""},
        // The first choice counts; the second press in the same frame changes nothing.
        {"both at once",
         "title.json",
         R"([{"at": 0.5, "press": "Canvas/SquadShooter"}, {"at": 0.5, "press": "Canvas/HeelsRace"}])",
         {"title", "arena_a"},
         ""},
        {"autopilot", "title.json", "", {"title", "race_start"}, ""},
        {"missing build",
         "broken_title.json",
         R"([{"at": 0.5, "press": "Canvas/SquadShooter"}, {"at": 1.0, "press": "Canvas/HeelsRace"}])",
         {"broken_title", "race_start"},
         "missing.json"},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::vector<std::string> args = {"sim",   "--assets", FixtureDir() + "/title", "--build",
                                         c.build, "--prefs",  dir.Path("prefs.json"),  "--seconds",
                                         "2",     "--trace",  dir.Path("trace.jsonl")};
        if (*c.script) {
            WriteFile(dir.Path("input.json"), c.script);
            args.insert(args.end(), {"--input", dir.Path("input.json")});
        } else {
            args.push_back("--autopilot");
        }
        Result r = RunCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        std::vector<std::string> scenes;
        std::string errors;
        for (const Json& l : ReadJsonLines(dir.Path("trace.jsonl"))) {
            if (l["type"] == "scene") {
                EXPECT_EQ(l["index"], 0);
                scenes.push_back(l["name"]);
            }
            if (l["type"] == "log" && l["level"] == "error") errors += l["text"].get<std::string>();
        }
        EXPECT_EQ(scenes, c.scenes);
        if (*c.error)
            EXPECT_NE(errors.find(c.error), std::string::npos) << errors;
        else
            EXPECT_EQ(errors, "");
    }
}
