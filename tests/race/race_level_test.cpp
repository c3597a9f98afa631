// End-to-end runs of the shipped race levels, booted the way a fresh install starts them: the
// autopilot must win each level, a player who presses start and then stands still must lose
// it to a rival, and the whole build must play through from level 1 to level 3.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/engine.h"
#include "engine/services/preferences.h"
#include "tests/cli/cli_test_support.h"

namespace {

struct Event {
    double t;
    std::string id;
};

struct LevelRun {
    int code = -1;
    std::string err;
    std::vector<Event> events;  // design events, in order
    std::vector<hs::Json> lines;
    std::string prefs;
};

constexpr const char* kFailedPanel = "Canvas/LevelFialed_Panel:active";
constexpr const char* kCompletePanel = "Canvas/LevelComplete_Panel:active";
constexpr const char* kPlayerOnStage = "Race:Game_Manager.LevelCompleted";

LevelRun RunSim(const std::string& build, const std::string& seconds,
                std::vector<std::string> extra, const cli_test::TempDir& tmp) {
    LevelRun run;
    run.prefs = tmp.Path("p.json");
    std::vector<std::string> args = {"sim",          "--build",    build,
                                     "--seconds",    seconds,      "--prefs",
                                     run.prefs,      "--trace",    tmp.Path("trace.jsonl"),
                                     "--watch",      kFailedPanel, "--watch",
                                     kCompletePanel, "--watch",    kPlayerOnStage,
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    run.code = hs::cli::Run(args, out, err);
    run.err = err.str();
    run.lines = cli_test::ReadJsonLines(tmp.Path("trace.jsonl"));
    for (const hs::Json& line : run.lines)
        if (line.value("type", "") == "event")
            run.events.push_back({line.value("t", 0.0), line.value("id", "")});
    return run;
}

// The boot scene followed by `scene` alone, so the boot's services are up and the level is
// build index 1.
LevelRun RunLevel(const std::string& scene, const std::string& seconds,
                  std::vector<std::string> extra, const cli_test::TempDir& tmp) {
    const std::string build = tmp.Path("build.json");
    cli_test::WriteFile(build, R"({"scenes": ["scenes/boot.json", "scenes/)" + scene + R"("]})");
    return RunSim(build, seconds, std::move(extra), tmp);
}

int Count(const LevelRun& run, const std::string& id) {
    int n = 0;
    for (const Event& e : run.events) n += e.id == id;
    return n;
}

// Game time of the first watch line of `path` with `value`, or -1.
double FirstTime(const LevelRun& run, const std::string& path, const hs::Json& value) {
    for (const hs::Json& line : run.lines)
        if (line.value("type", "") == "watch" && line.value("path", "") == path &&
            line.value("value", hs::Json()) == value)
            return line.value("t", 0.0);
    return -1;
}

class ShippedRaceLevel : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedRaceLevel, AutopilotWinsAndMovesOn) {
    // The win comes at 24-37 s and the complete panel's button 4.4 s later; 50 s stops before
    // a second win of the reloaded level.
    cli_test::TempDir tmp;
    const LevelRun run = RunLevel(GetParam(), "50", {"--autopilot"}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Complete"), 1);
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Fail"), 0);
    // The panel's button led on to a level (the next build index wraps to this one here).
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Start"), 2);
    EXPECT_EQ(FirstTime(run, kFailedPanel, true), -1);
    // She dances on the stage for four seconds before the panel comes up.
    const double onStage = FirstTime(run, kPlayerOnStage, true);
    ASSERT_GT(onStage, 0);
    EXPECT_NEAR(FirstTime(run, kCompletePanel, true) - onStage, 4.0, 0.02);
}

TEST_P(ShippedRaceLevel, IdlePlayerLosesAndRetryReloads) {
    cli_test::TempDir tmp;
    const std::string script = tmp.Path("input.json");
    cli_test::WriteFile(script, R"([{"frame": 2, "press": "Canvas/StartButton"},
                                    {"at": 62, "press": "Canvas/LevelFialed_Panel/RetryButton"}])");
    const LevelRun run = RunLevel(GetParam(), "63", {"--input", script}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Fail"), 1);
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Complete"), 0);
    const double shown = FirstTime(run, kFailedPanel, true);
    ASSERT_GT(shown, 0);
    EXPECT_LT(shown, 62);
    // Retry reloads the level, which sends its start again.
    ASSERT_EQ(Count(run, "Gameplay:Level:1:Start"), 2);
    EXPECT_GE(run.events.back().t, 62);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedRaceLevel,
                         ::testing::Values("race_1.json", "race_2.json", "race_3.json"));

TEST(ShippedBuild, AutopilotPlaysEveryLevelFromAFreshInstall) {
    cli_test::TempDir tmp;
    const LevelRun run = RunSim("build.json", "105", {"--autopilot"}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> ids;
    for (const Event& e : run.events) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"Gameplay:Level:0:Start", "Gameplay:Level:1:Start",
                                             "Gameplay:Level:1:Complete", "Gameplay:Level:2:Start",
                                             "Gameplay:Level:2:Complete", "Gameplay:Level:3:Start",
                                             "Gameplay:Level:3:Complete"}));
    // The last level's button stored the build index it opened.
    hs::World log;
    hs::FilePreferences prefs(run.prefs, log.log());
    EXPECT_EQ(prefs.GetInt("LevelNumber", 0), 4);
}

}  // namespace
