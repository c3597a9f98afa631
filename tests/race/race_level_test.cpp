// End-to-end runs of the shipped race levels, booted the way a fresh install starts them: the
// autopilot must win each level, a player who presses start and then stands still must lose
// it to a rival, and the whole build must play through from level 1 to level 3 and start over.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "engine/engine.h"
#include "engine/services/preferences.h"
#include "tests/support/cli_test_support.h"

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

// The watched values as they stood at the end of `frame`.
std::map<std::string, hs::Json> ValuesAt(const LevelRun& run, long long frame) {
    std::map<std::string, hs::Json> values;
    for (const hs::Json& line : run.lines)
        if (line.value("type", "") == "watch" && line.value("frame", 0LL) <= frame)
            values[line.value("path", "")] = line.value("value", hs::Json());
    return values;
}

// Frames at which the watched `path` turned to `value`, in order.
std::vector<long long> FramesOf(const LevelRun& run, const std::string& path,
                                const hs::Json& value) {
    std::vector<long long> frames;
    for (const hs::Json& line : run.lines)
        if (line.value("type", "") == "watch" && line.value("path", "") == path &&
            line.value("value", hs::Json()) == value)
            frames.push_back(line.value("frame", 0LL));
    return frames;
}

struct ShippedLevel {
    const char* file;
    int gates;
};

void PrintTo(const ShippedLevel& level, std::ostream* os) {
    const std::string file = level.file;
    *os << file.substr(0, file.find('.'));
}

class ShippedRaceLevel : public ::testing::TestWithParam<ShippedLevel> {};

std::string Label(int gate) {
    return "Canvas/InPlay/Gate" + std::to_string(gate) + "Label:Text";
}

TEST_P(ShippedRaceLevel, AutopilotWinsAndMovesOn) {
    // The win comes at 24-37 s and the complete panel's button 4.4 s later; 50 s stops before
    // a second win of the reloaded level.
    cli_test::TempDir tmp;
    std::vector<std::string> watches = {"--autopilot", "--watch", "Race:Game_Manager.GatesCounter",
                                        "--watch", "Player:PlayerAI_Controller.GateOpend"};
    for (int gate = 1; gate <= 3; ++gate)
        for (const char* field : {".text", ".enabled"})
            watches.insert(watches.end(), {"--watch", Label(gate) + field});
    const LevelRun run = RunLevel(GetParam().file, "50", watches, tmp);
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

    // Each gate's label reads 100% on the heel that opens the gate, and goes as she enters it.
    const std::vector<long long> slides =
        FramesOf(run, "Player:PlayerAI_Controller.GateOpend", true);
    ASSERT_GE(slides.size(), static_cast<size_t>(GetParam().gates));
    for (int gate = 1; gate <= GetParam().gates; ++gate) {
        SCOPED_TRACE(testing::Message() << "gate " << gate);
        const std::vector<long long> opened = FramesOf(run, "Race:Game_Manager.GatesCounter", gate);
        ASSERT_FALSE(opened.empty());
        auto values = ValuesAt(run, opened.front());
        EXPECT_EQ(values[Label(gate) + ".text"], "100%");
        EXPECT_EQ(values[Label(gate) + ".enabled"], true);
        values = ValuesAt(run, slides[static_cast<size_t>(gate - 1)]);
        EXPECT_EQ(values[Label(gate) + ".enabled"], false);
    }
}

TEST_P(ShippedRaceLevel, IdlePlayerLosesAndRetryReloads) {
    cli_test::TempDir tmp;
    const std::string script = tmp.Path("input.json");
    cli_test::WriteFile(script, R"([{"frame": 2, "press": "Canvas/StartButton"},
                                    {"at": 62, "press": "Canvas/LevelFialed_Panel/RetryButton"}])");
    const LevelRun run = RunLevel(GetParam().file, "63", {"--input", script}, tmp);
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

// Frame times from a phone that drops to 15 frames a second up to a 120 Hz screen.
constexpr const char* kFrameTimes[] = {"0.0666667", "0.0333333", "0.0166667", "0.00833333"};
constexpr const char* kPlayerHeels = "Race:Game_Manager.YellowCounter";
constexpr const char* kRival1Heels = "Rival1Holder/Rival1:AI_Controller.AI_HeelsCounter";
constexpr const char* kRival2Heels = "Rival2Holder/Rival2:Ai_Controller2.AI_HeelsCounter";

// What decided one run of a level: when, and with how many heels each racer held then.
struct Finish {
    double t = -1;
    std::map<std::string, hs::Json> heels;
};

Finish FinishOf(const LevelRun& run, const std::string& id) {
    Finish f;
    for (const Event& e : run.events)
        if (e.id == id) {
            f.t = e.t;
            break;
        }
    for (const hs::Json& line : run.lines)
        if (line.value("type", "") == "watch" && line.value("t", 0.0) <= f.t)
            f.heels[line.value("path", "")] = line.value("value", hs::Json());
    return f;
}

TEST_P(ShippedRaceLevel, AutopilotWinsAtEveryFrameRateWithTheSameHeels) {
    // Won at 23-38 s whatever the frame time; 45 s stops before the reloaded level is won.
    // A heel counts at the first fixed step after she reaches it, so a slower screen wins a
    // little later, never by more than a tenth.
    std::map<std::string, Finish> wins;
    for (const char* dt : kFrameTimes) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        cli_test::TempDir tmp;
        const LevelRun run = RunLevel(GetParam().file, "45",
                                      {"--autopilot", "--dt", dt, "--watch", kPlayerHeels,
                                       "--watch", "Race:Game_Manager.GatesCounter"},
                                      tmp);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(Count(run, "Gameplay:Level:1:Complete"), 1);
        EXPECT_EQ(Count(run, "Gameplay:Level:1:Fail"), 0);
        EXPECT_EQ(FirstTime(run, kFailedPanel, true), -1);
        EXPECT_GT(FirstTime(run, kPlayerOnStage, true), 0);
        EXPECT_GE(FirstTime(run, "Race:Game_Manager.GatesCounter", GetParam().gates), 0);
        wins[dt] = FinishOf(run, "Gameplay:Level:1:Complete");
    }
    Finish fastest = wins[kFrameTimes[3]];
    for (const char* dt : kFrameTimes) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        EXPECT_EQ(wins[dt].heels[kPlayerHeels], fastest.heels[kPlayerHeels]);
        EXPECT_LE(wins[dt].t, fastest.t * 1.1);
    }
}

TEST_P(ShippedRaceLevel, RivalsWinAtTheSameTimeAtEveryFrameRate) {
    // The player only presses start; a rival's final approach loses the level for her at
    // 33-49 s whatever the frame time.
    std::map<std::string, Finish> losses;
    for (const char* dt : kFrameTimes) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        cli_test::TempDir tmp;
        const std::string script = tmp.Path("input.json");
        cli_test::WriteFile(script, R"([{"frame": 2, "press": "Canvas/StartButton"}])");
        const LevelRun run = RunLevel(
            GetParam().file, "55",
            {"--input", script, "--dt", dt, "--watch", kRival1Heels, "--watch", kRival2Heels}, tmp);
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(Count(run, "Gameplay:Level:1:Fail"), 1);
        EXPECT_EQ(Count(run, "Gameplay:Level:1:Complete"), 0);
        EXPECT_GT(FirstTime(run, kFailedPanel, true), 0);
        losses[dt] = FinishOf(run, "Gameplay:Level:1:Fail");
    }
    Finish fastest = losses[kFrameTimes[3]];
    ASSERT_GT(fastest.t, 0);
    for (const char* dt : kFrameTimes) {
        SCOPED_TRACE(testing::Message() << "dt " << dt);
        EXPECT_NEAR(losses[dt].t, fastest.t, 0.5);
        EXPECT_EQ(losses[dt].heels[kRival1Heels], fastest.heels[kRival1Heels]);
        EXPECT_EQ(losses[dt].heels[kRival2Heels], fastest.heels[kRival2Heels]);
    }
}

TEST(ShippedBuild, AtTheLongestFrameTimeTheAutopilotStillWinsLevelOne) {
    // At three frames a second a frame's walk is longer than a heel's trigger is wide with her
    // in it, so walking straight at a heel can carry her across it without a contact.
    cli_test::TempDir tmp;
    const LevelRun run = RunLevel("race_1.json", "45", {"--autopilot", "--dt", "0.3333333"}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Complete"), 1);
    EXPECT_EQ(Count(run, "Gameplay:Level:1:Fail"), 0);
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedRaceLevel,
                         ::testing::Values(ShippedLevel{"race_1.json", 2},
                                           ShippedLevel{"race_2.json", 2},
                                           ShippedLevel{"race_3.json", 3}));

TEST(ShippedBuild, AutopilotPlaysEveryLevelFromAFreshInstallThenStartsOver) {
    // Level 3 is won at about 94 s and its Next button pressed 4.4 s later.
    cli_test::TempDir tmp;
    const LevelRun run = RunSim("build.json", "100", {"--autopilot"}, tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    std::vector<std::string> ids;
    for (const Event& e : run.events) ids.push_back(e.id);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"Gameplay:Level:0:Start", "Gameplay:Level:1:Start",
                                        "Gameplay:Level:1:Complete", "Gameplay:Level:2:Start",
                                        "Gameplay:Level:2:Complete", "Gameplay:Level:3:Start",
                                        "Gameplay:Level:3:Complete", "Gameplay:Level:1:Start"}));
    // The last level's button opened the first level again and stored it.
    std::vector<std::string> scenes;
    for (const hs::Json& line : run.lines)
        if (line.value("type", "") == "scene") scenes.push_back(line.value("name", ""));
    EXPECT_EQ(scenes, (std::vector<std::string>{"boot", "race_1", "race_2", "race_3", "race_1"}));
    hs::World log;
    hs::FilePreferences prefs(run.prefs, log.log());
    EXPECT_EQ(prefs.GetInt("LevelNumber", 0), 1);
}

TEST(ShippedBuild, ARunStartedPastTheBootSceneStillStartsTheServicesAndReports) {
    // A build scene started directly gets the boot scene's services; a lone scene file has
    // none, and its events are dropped with a warning each.
    struct Case {
        const char* scene;
        std::vector<std::string> events;
        int warnings;
    };
    const Case cases[] = {
        {"1", {"Gameplay:Level:1:Start", "Gameplay:Level:1:Complete"}, 0},
        {"scenes/race_1.json", {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        cli_test::TempDir tmp;
        const std::string analytics = tmp.Path("a.jsonl");
        const LevelRun run = RunSim(
            "build.json", "26", {"--scene", c.scene, "--autopilot", "--analytics", analytics}, tmp);
        ASSERT_EQ(run.code, 0) << run.err;
        std::vector<std::string> sent, recorded;
        for (const Event& e : run.events) sent.push_back(e.id);
        for (const hs::Json& line : cli_test::ReadJsonLines(analytics))
            recorded.push_back(line.value("id", ""));
        EXPECT_EQ(sent, c.events);
        EXPECT_EQ(recorded, c.events);
        int warnings = 0, errors = 0;
        for (const hs::Json& line : run.lines) {
            if (line.value("type", "") != "log") continue;
            warnings += line.value("level", "") == "warning";
            errors += line.value("level", "") == "error";
        }
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(errors, 0);
    }
}

TEST(ShippedBuild, TheSampleInputScriptOfTheDocsTakesHeelsOnLevelOne) {
    cli_test::TempDir tmp;
    const std::string label = "Canvas/InPlay/Gate1Label:Text.text";
    const LevelRun run = RunSim(
        "build.json", "7",
        {"--scene", "1", "--input", HS_ASSETS_DIR "/../docs/sample_input.json", "--watch", label},
        tmp);
    ASSERT_EQ(run.code, 0) << run.err;
    int calls = 0, errors = 0;
    for (const hs::Json& line : run.lines) {
        calls += line.value("type", "") == "call";
        errors += line.value("type", "") == "error";
    }
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(errors, 0);
    EXPECT_EQ(cli_test::WatchValues(run.lines, label).back(), "80%");
}

}  // namespace
