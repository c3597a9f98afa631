// End-to-end runs of the shipped race levels, booted the way a fresh install starts them: the
// autopilot must win each level, and a player who presses start and then stands still must lose
// it to the rival.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "tests/cli/cli_test_support.h"

namespace {

struct LevelRun {
    int code = -1;
    std::string err;
    std::vector<std::string> events;  // design event ids, in order
    bool failedPanelShown = false;
};

// Runs the boot scene followed by `scene` alone, so the boot's services are up and the level is
// build index 1.
LevelRun RunLevel(const std::string& scene, const std::string& seconds,
                  const std::vector<std::string>& extra) {
    cli_test::TempDir tmp;
    const std::string build = tmp.Path("build.json");
    cli_test::WriteFile(build, R"({"scenes": ["scenes/boot.json", "scenes/)" + scene + R"("]})");
    std::vector<std::string> args = {"sim",
                                     "--build",
                                     build,
                                     "--seconds",
                                     seconds,
                                     "--prefs",
                                     tmp.Path("p.json"),
                                     "--trace",
                                     tmp.Path("trace.jsonl"),
                                     "--watch",
                                     "Canvas/LevelFialed_Panel:active",
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    LevelRun run;
    run.code = hs::cli::Run(args, out, err);
    run.err = err.str();
    for (const hs::Json& line : cli_test::ReadJsonLines(tmp.Path("trace.jsonl"))) {
        const std::string type = line.value("type", "");
        if (type == "event") run.events.push_back(line.value("id", ""));
        if (type == "watch" && line.value("value", hs::Json()) == hs::Json(true))
            run.failedPanelShown = true;
    }
    return run;
}

int Count(const std::vector<std::string>& events, const std::string& id) {
    int n = 0;
    for (const std::string& e : events) n += e == id;
    return n;
}

class ShippedRaceLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedRaceLevel, AutopilotWinsAndMovesOn) {
    // The win comes at about 23 s and the complete panel's button 4.6 s later; 35 s stops
    // before a second win of the reloaded level.
    const LevelRun run = RunLevel(GetParam(), "35", {"--autopilot"});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.events, "Gameplay:Level:1:Complete"), 1);
    EXPECT_EQ(Count(run.events, "Gameplay:Level:1:Fail"), 0);
    // The panel's button led on to a level (the next build index wraps to this one here).
    EXPECT_EQ(Count(run.events, "Gameplay:Level:1:Start"), 2);
    EXPECT_FALSE(run.failedPanelShown);
}

TEST_P(ShippedRaceLevel, IdlePlayerLosesToTheRival) {
    cli_test::TempDir tmp;
    const std::string script = tmp.Path("input.json");
    cli_test::WriteFile(script, R"([{"frame":2,"press":"Canvas/StartButton"}])");
    const LevelRun run = RunLevel(GetParam(), "60", {"--input", script});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run.events, "Gameplay:Level:1:Fail"), 1);
    EXPECT_EQ(Count(run.events, "Gameplay:Level:1:Complete"), 0);
    EXPECT_TRUE(run.failedPanelShown);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedRaceLevel,
                         ::testing::Values("race_1.json", "race_2.json", "race_3.json"));

}  // namespace
