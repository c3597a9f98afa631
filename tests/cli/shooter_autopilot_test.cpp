// The squad shooter's bots on the shipped build (assets/shooter.json: TPS, TPS_Rewards, FPS):
// the first-person bot wins the first-person arena through the runner, growing its gun with the
// pickables on the way; a long run plays the arenas one after the other, since on the victory
// panel the bot presses "Other mode"; and on either end panel it looks a moment before it
// presses the panel's button (Restart after a defeat, the next arena after a victory).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/autopilot.h"
#include "engine/engine.h"
#include "engine/scene/asset_library.h"
#include "shooter/fps_player.h"
#include "shooter/game_manager.h"
#include "tests/support/cli_test_support.h"

using namespace hs;
using namespace cli_test;

namespace {

constexpr int kFpsArena = 2;

struct SimRun {
    Result result;
    std::vector<Json> lines;
};

SimRun Sim(const TempDir& dir, std::vector<std::string> extra) {
    std::vector<std::string> args = {"sim",
                                     "--build",
                                     "shooter.json",
                                     "--prefs",
                                     dir.Path("prefs.json"),
                                     "--trace",
                                     dir.Path("trace.jsonl"),
                                     "--autopilot",
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    SimRun run{RunCli(args), {}};
    run.lines = ReadJsonLines(dir.Path("trace.jsonl"));
    return run;
}

std::vector<Json> OfType(const std::vector<Json>& lines, const char* type) {
    std::vector<Json> out;
    for (const Json& l : lines)
        if (l.value("type", "") == type) out.push_back(l);
    return out;
}

int Errors(const std::vector<Json>& lines) {
    int n = 0;
    for (const Json& l : lines)
        n += l.value("type", "") == "error" ||
             (l.value("type", "") == "log" && l.value("level", "") == "error");
    return n;
}

}  // namespace

TEST(FirstPersonAutopilot, WinsTheFpsArenaAndGrowsItsGunWithThePickablesOnTheWay) {
    // Its victory panel came at 33.8 s (the last enemy fell at 27.8 s) when this was written.
    TempDir dir;
    const SimRun run = Sim(dir, {"--scene", std::to_string(kFpsArena), "--seconds", "60", "--watch",
                                 "FPSPlayer.bulletScale", "--watch", "AppConstants.EnemiesDied"});
    ASSERT_EQ(run.result.code, 0) << run.result.err;
    const std::vector<Json> ends = OfType(run.lines, "match");
    ASSERT_FALSE(ends.empty()) << "no end of the match within 60 s";
    EXPECT_EQ(ends[0]["result"], "victory");
    EXPECT_EQ(ends[0]["index"], kFpsArena);
    EXPECT_EQ(ends[0]["name"], "shooter_fps");
    EXPECT_EQ(Errors(run.lines), 0);

    // Every enemy fell before the victory; at least one pickable made the shots larger.
    double lastDeath = -1;
    int died = 0;
    for (const Json& l : run.lines)
        if (l.value("path", "") == "AppConstants.EnemiesDied" && l["frame"] < ends[0]["frame"])
            died = l["value"], lastDeath = l["t"];
    EXPECT_GE(died, 6);
    // The victory sequence: 1 s of real time, then 5 s of bursts.
    EXPECT_NEAR(ends[0]["t"].get<double>() - lastDeath, 6, 0.2);
    const std::vector<Json> scale = WatchValues(run.lines, "FPSPlayer.bulletScale");
    ASSERT_GE(scale.size(), 2u);
    EXPECT_NEAR(scale[0].get<double>(), 0.1, 1e-6);
    EXPECT_GT(scale[1].get<double>(), 0.15);
}

TEST(ShooterAutopilot, ALongRunWinsEveryArenaInTurnAndWrapsToTheFirst) {
    // With seed 1 the victories came at 38.4 s (TPS), 127.8 s (TPS_Rewards) and 167.5 s (FPS)
    // when this was written, the third by 209.2 s (seed 14) at the latest over seeds 1 to 40, all
    // of which won the three arenas. Seed 1 once stalled 74 s in the first-person arena (a cover
    // wall the camera had hidden counted as no wall), and seed 31 of TPS_Rewards once for good
    // (an enemy left at the sensing volume's edge).
    // After each victory the bot looks at the panel for 1.5 s before it presses Other mode.
    for (const char* seed : {"1", "5", "14"}) {
        SCOPED_TRACE(std::string("seed ") + seed);
        TempDir dir;
        const SimRun run = Sim(dir, {"--seconds", "240", "--seed", seed});
        ASSERT_EQ(run.result.code, 0) << run.result.err;
        const std::vector<Json> ends = OfType(run.lines, "match");
        const std::vector<Json> scenes = OfType(run.lines, "scene");
        ASSERT_GE(ends.size(), 3u);
        ASSERT_GE(scenes.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ends[i]["result"], "victory");
            EXPECT_EQ(ends[i]["index"], i);
            EXPECT_EQ(scenes[i]["index"], i);
            const double pause = scenes[i + 1]["rt"].get<double>() - ends[i]["rt"].get<double>();
            EXPECT_GT(pause, 1.0);
            EXPECT_LT(pause, 2.0);
        }
        EXPECT_EQ(scenes[3]["index"], 0) << "Other mode in the last arena opens the first";
        EXPECT_EQ(Errors(run.lines), 0);
    }
}

TEST(FirstPersonAutopilot, WinsWhereItsGrownGunOnceShotIntoWallsOrPastItsTarget) {
    // Seeds of the first-person arena alone that once went wrong, with the victory panel's time
    // when this was written.
    struct Case {
        const char* seed;
        const char* what;
    };
    for (const Case& c :
         {Case{"44", "the grown gun's muzzle inside a wall the soldier stood at (stall; 36.9 s)"},
          Case{"98", "a sight line grazing a wall's corner the shots hit (defeat; 42.4 s)"},
          Case{"22", "a target closer than the grown gun's muzzle (defeat; 42.4 s)"}}) {
        SCOPED_TRACE(std::string("seed ") + c.seed + ": " + c.what);
        TempDir dir;
        const SimRun run =
            Sim(dir, {"--scene", std::to_string(kFpsArena), "--seconds", "80", "--seed", c.seed});
        ASSERT_EQ(run.result.code, 0) << run.result.err;
        const std::vector<Json> ends = OfType(run.lines, "match");
        ASSERT_FALSE(ends.empty()) << "no end of the match within 80 s";
        EXPECT_EQ(ends[0]["result"], "victory");
        EXPECT_EQ(Errors(run.lines), 0);
    }
}

TEST(ShooterAutopilot, WinsTpsRewardsWhereAnEnemyStoodAtTheSensingVolumesEdge) {
    // With seed 31 the third-person bot once walked to and fro at 8.4 units from an enemy for
    // the rest of the match: too far for the enemy's body to enter the sensing volume, too near
    // for the bot to walk back in. It won at 73.9 s when this was written.
    TempDir dir;
    const SimRun run = Sim(dir, {"--scene", "1", "--seconds", "150", "--seed", "31"});
    ASSERT_EQ(run.result.code, 0) << run.result.err;
    const std::vector<Json> ends = OfType(run.lines, "match");
    ASSERT_FALSE(ends.empty()) << "no end of the match within 150 s";
    EXPECT_EQ(ends[0]["result"], "victory");
    EXPECT_EQ(Errors(run.lines), 0);
}

// The bot on the shipped first-person arena, in a world of the test's own: the test ends the
// match through the soldier or the match manager and watches what the bot presses.
TEST(ShooterAutopilot, OnAnEndPanelItWaitsAMomentThenPressesRestartOrOtherMode) {
    struct Case {
        const char* name;
        bool defeat;
        int opens;  // build index loaded by the press
    };
    for (const Case& c : {Case{"defeat: Restart", true, kFpsArena},
                          Case{"victory: Other mode, wrapping to the first arena", false, 0}}) {
        SCOPED_TRACE(c.name);
        World w;
        w.SetSceneSource(AssetLibrary::Open(HS_ASSETS_DIR, "shooter.json"));
        std::vector<int> loads;
        w.onSceneLoaded.push_back([&](const SceneInfo& s) { loads.push_back(s.buildIndex); });
        w.LoadSceneNow(kFpsArena);
        std::unique_ptr<Autopilot> bot = PickAutopilot(w);
        constexpr float kFrame = 1.0f / 60;
        auto play = [&](double seconds) {
            for (int i = 0; i < seconds * 60 && loads.size() == 1; ++i) {
                bot->Frame(w);
                w.Step(kFrame);
            }
        };
        play(2);
        ASSERT_TRUE(GameManager::Instance->gameStarted) << "the bot pressed start";
        FPSPlayer& soldier = *FPSPlayer::Instance;
        if (c.defeat) {
            while (!soldier.IsDead()) soldier.TakeHit(nullptr);
        } else {
            GameManager::Instance->ShowUIPanels(false);
        }
        play(1);
        EXPECT_EQ(loads.size(), 1u) << "a player looks at the panel first";
        EXPECT_FALSE(w.input().GetMouseButton(1)) << "the fire button is let go";
        play(1);
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_EQ(loads[1], c.opens);
    }
}
