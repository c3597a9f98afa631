// `heelsquad play` and the squad shooter: the title screen that offers both games, a shooter
// scene as the window draws it, the developer's victory shortcut, steering over a health bar.
// The real binary in a window on the test's own virtual X display (tests/support/window_harness).
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <tuple>

#include "tests/support/cli_test_support.h"
#include "tests/support/window_harness.h"

using namespace cli_test;
using hs::Json;
namespace fs = std::filesystem;

namespace {

struct Pixel {
    double r = 0, g = 0, b = 0;
};

Pixel At(const Picture& p, double x, double y) {
    const unsigned char* px =
        p.At(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    return {static_cast<double>(px[0]), static_cast<double>(px[1]), static_cast<double>(px[2])};
}

bool Near(const Pixel& a, const Pixel& b, double tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Show(const Pixel& p) {
    return "(" + std::to_string(static_cast<int>(p.r)) + ", " +
           std::to_string(static_cast<int>(p.g)) + ", " + std::to_string(static_cast<int>(p.b)) +
           ")";
}

}  // namespace

// A small shooter scene seen from straight above (tests/data/desktop/shooter_look, see its
// make_scene.py): two enemy soldiers fire at each other, a wall stands in the left one's sight
// cone, the player soldier engages the left one without firing, a pickable pulses, sparks fly.
// Everything the shooter shows in the window, checked where the camera shows it.
TEST(PlayWindow, ShooterSceneShowsTeamColoursBarsAimLineShotsConesPulseAndSparks) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string assets = HS_TEST_DATA "/desktop/shooter_look";
    // Frame 125: the pickable's pulse is half way up (its glow is half its own colour).
    ProgramRun r = RunProgram({"play", "--assets", assets, "--prefs", dir.Path("prefs.json"),
                               "--frames", "125", "--screenshot", dir.Path("shot.png"), "--ui",
                               dir.Path("ui.json"), "--dump", dir.Path("dump.json")},
                              VirtualDisplay::Get().name(), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const Picture shot = LoadPng(dir.Path("shot.png"));
    const Json ui = ReadJson(dir.Path("ui.json")), dump = ReadJson(dir.Path("dump.json"));
    ASSERT_EQ(shot.width, 1280);
    auto centre = [&](const std::string& path) {
        const Json* e = Element(ui, path);
        EXPECT_TRUE(e) << path << " is not drawn";
        return e ? Centre(*e) : std::pair<double, double>{0, 0};
    };
    auto rgb = [](const Json& colour) {
        return std::array<double, 3>{colour[0].get<double>(), colour[1].get<double>(),
                                     colour[2].get<double>()};
    };

    // Seen from above, a soldier's bar sits over its middle; its helmet and shoulders show
    // around it.
    struct Soldier {
        const char* name;
        const char* colour;
    };
    for (const Soldier& s : {Soldier{"Left", "Left Colour"}, Soldier{"Right", "Right Colour"},
                             Soldier{"Player", "Player Blue"}}) {
        SCOPED_TRACE(s.name);
        const std::string bar = std::string(s.name) + "/HealthBarHolder/HealthBar";
        const auto [x, y] = centre(bar);
        const Json colour = MaterialIn(dump, s.colour)["color"];
        int body = 0;
        for (int dy = -20; dy <= 20; ++dy)
            for (int dx = -20; dx <= 20; ++dx)
                body += SameHue(shot.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy), colour,
                                0.06);
        EXPECT_GE(body, 18) << "the soldier's model is not in its colour";
        const Json& rect = (*Element(ui, bar))["rect"];
        const Json barColour = FieldOf(dump, bar, "Image", "color");
        int filled = 0, all = 0;
        for (int py = static_cast<int>(rect[1].get<double>()) + 1; py < rect[3].get<double>() - 1;
             ++py)
            for (int px = static_cast<int>(rect[0].get<double>()) + 1;
                 px < rect[2].get<double>() - 1; ++px, ++all)
                filled += Exactly(shot.At(px, py), barColour);
        EXPECT_GE(filled, all * 8 / 10) << "the health bar is not drawn full";
    }

    // A bar grows and shrinks with its own object: the right one is scaled 1.5 times as wide.
    {
        auto width = [&](const char* path) {
            const Json& rect = (*Element(ui, path))["rect"];
            return rect[2].get<double>() - rect[0].get<double>();
        };
        EXPECT_NEAR(width("Right/HealthBarHolder/HealthBar"),
                    1.5 * width("Left/HealthBarHolder/HealthBar"), 0.2);
    }

    // The aim line turned green when the player soldier engaged the left enemy: half way
    // between the two it is drawn in green.
    {
        const auto [px, py] = centre("Player/HealthBarHolder/HealthBar");
        const auto [lx, ly] = centre("Left/HealthBarHolder/HealthBar");
        EXPECT_EQ(FieldOf(dump, "Player/AimLine", "LineRenderer", "startColor"),
                  Json::parse("[0.0, 1.0, 0.0, 1.0]"));
        int green = 0;
        for (double f : {0.4, 0.5, 0.6})
            green += Exactly(
                shot.At(static_cast<int>(px + (lx - px) * f), static_cast<int>(py + (ly - py) * f)),
                Json::parse("[0, 1, 0]"));
        EXPECT_EQ(green, 3) << "the aim line is not green between the player and its target";
    }

    // Shots with trails in their shooters' colours along the line between the two enemies.
    {
        const auto [mx, my] = centre("Canvas/Midway");
        int left = 0, right = 0;
        for (int y = static_cast<int>(my) - 4; y <= static_cast<int>(my) + 4; ++y)
            for (int x = static_cast<int>(mx) - 100; x <= static_cast<int>(mx) + 100; ++x) {
                left += SameHue(shot.At(x, y), MaterialIn(dump, "Left Colour")["color"], 0.08);
                right += SameHue(shot.At(x, y), MaterialIn(dump, "Right Colour")["color"], 0.08);
            }
        EXPECT_GE(left, 100) << "no shots of the left soldier in flight";
        EXPECT_GE(right, 100) << "no shots of the right soldier in flight";
    }

    // The bare ground gives the light on flat ground: what the cone's colour, seen through,
    // and the pickable's glow add to it follows from there.
    const Pixel bare = At(shot, centre("Canvas/Bare").first, centre("Canvas/Bare").second);
    const auto ground = rgb(MaterialIn(dump, "Ground")["color"]);
    const std::array<double, 3> light = {bare.r / ground[0], bare.g / ground[1],
                                         bare.b / ground[2]};
    {
        const Json cone = MaterialIn(dump, "View Cone")["color"];
        const double a = cone[3];
        ASSERT_LT(a, 0.9) << "the scene's cone is not see-through";
        const auto c = rgb(cone);
        // The lit cone is clamped to full brightness before it is blended.
        const Pixel through = {bare.r * (1 - a) + std::min(255.0, light[0] * c[0]) * a,
                               bare.g * (1 - a) + std::min(255.0, light[1] * c[1]) * a,
                               bare.b * (1 - a) + std::min(255.0, light[2] * c[2]) * a};
        const auto [ox, oy] = centre("Canvas/ConeOpen");
        const auto [sx, sy] = centre("Canvas/ConeShadow");
        EXPECT_TRUE(Near(At(shot, ox, oy), through, 6))
            << Show(At(shot, ox, oy)) << " where the cone shows over the ground " << Show(bare)
            << " as " << Show(through);
        EXPECT_TRUE(Near(At(shot, sx, sy), bare, 3))
            << Show(At(shot, sx, sy)) << ": the cone is not cut off behind the wall";
    }
    {
        const Json gem = MaterialIn(dump, "Gem");
        const auto c = rgb(gem["color"]);
        const auto glow = rgb(gem["colors"]["_EmissionColor"]);
        ASSERT_GT(glow[2], 0.1) << "the pulse is low in this frame: nothing to see";
        const Pixel expected = {std::min(255.0, light[0] * c[0] + glow[0] * 255),
                                std::min(255.0, light[1] * c[1] + glow[1] * 255),
                                std::min(255.0, light[2] * c[2] + glow[2] * 255)};
        const auto [gx, gy] = centre("Canvas/Gem");
        EXPECT_TRUE(Near(At(shot, gx, gy), expected, 6))
            << Show(At(shot, gx, gy)) << " where the pulsing pickable should show as "
            << Show(expected);
    }
    {
        const auto [sx, sy] = centre("Canvas/Sparks");
        const Json spark = FieldOf(dump, "Sparks", "ParticleSystem", "startColor");
        int sparks = 0;
        for (int y = static_cast<int>(sy) - 90; y <= static_cast<int>(sy) + 90; ++y)
            for (int x = static_cast<int>(sx) - 90; x <= static_cast<int>(sx) + 90; ++x)
                sparks += SameHue(shot.At(x, y), spark, 0.2);
        EXPECT_GE(sparks, 100) << "the sparks are not drawn";
    }
}

namespace {

// The name the runner gives scene 0 of an assets build list: its file name without ".json".
std::string FirstSceneOf(const std::string& build) {
    const Json list = ReadJson(std::string(HS_ASSETS_DIR) + "/" + build);
    return fs::path(list["scenes"][0].get<std::string>()).stem().string();
}

std::vector<std::pair<long long, std::string>> ScenesOf(const std::vector<Json>& trace) {
    std::vector<std::pair<long long, std::string>> out;
    for (const Json& l : trace)
        if (l["type"] == "scene") out.emplace_back(l["frame"], l["name"]);
    return out;
}

}  // namespace

// `heelsquad play` on its own opens the title screen; a click on one of its two buttons
// starts that game's build at its scene 0.
TEST(PlayWindow, TitleScreenOffersBothGamesAndAClickStartsTheChosenOne) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string display = VirtualDisplay::Get().name();
    ProgramRun where = RunProgram(
        {"play", "--prefs", dir.Path("prefs.json"), "--frames", "1", "--ui", dir.Path("ui.json")},
        display, dir);
    ASSERT_EQ(where.code, 0) << where.err;
    const Json ui = ReadJson(dir.Path("ui.json"));
    const Json *race = Element(ui, "Canvas/HeelsRace"),
               *shooter = Element(ui, "Canvas/SquadShooter");
    ASSERT_TRUE(race && shooter) << ui.dump();
    EXPECT_EQ((*race)["label"], "Heels race");
    EXPECT_EQ((*shooter)["label"], "Squad shooter");

    struct Case {
        const Json* button;
        std::string firstScene;
    };
    for (const Case& c :
         {Case{race, FirstSceneOf("build.json")}, Case{shooter, FirstSceneOf("shooter.json")}}) {
        SCOPED_TRACE(c.firstScene);
        const auto [x, y] = Centre(*c.button);
        WriteFile(dir.Path("click.json"), Json::array({{{"at", 0.2}, {"click", {x, y}}}}).dump());
        ProgramRun r =
            RunProgram({"play", "--prefs", dir.Path("prefs.json"), "--frames", "20", "--input",
                        dir.Path("click.json"), "--trace", dir.Path("trace.jsonl")},
                       display, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const auto scenes = ScenesOf(ReadJsonLines(dir.Path("trace.jsonl")));
        ASSERT_GE(scenes.size(), 2u);
        EXPECT_EQ(scenes[0], std::make_pair(0LL, std::string("title")));
        // Clicked before frame 13 (0.2 s), loaded at its end.
        EXPECT_EQ(scenes[1], std::make_pair(13LL, c.firstScene));
    }
}

// Holding the right mouse button wins a shooter match at once, which is for developers only:
// without --dev-victory-key it does nothing; with it the victory plays and its panel shows.
TEST(PlayWindow, TheRightMouseButtonWinsTheMatchOnlyWithTheDeveloperOption) {
    REQUIRE_DISPLAY();
    TempDir dir;
    WriteFile(dir.Path("hold.json"), R"([{"at": 0.3, "call": "GameManager.StartAction"},
                                         {"at": 0.5, "mouse": 1, "held": true},
                                         {"at": 0.6, "mouse": 1, "held": false}])");
    struct Case {
        bool option;
        const char* frames;
    };
    for (const Case& c : {Case{false, "90"}, Case{true, "820"}}) {
        SCOPED_TRACE(c.option ? "with the option" : "without it");
        std::vector<std::string> args = {"play",
                                         "--build",
                                         "shooter.json",
                                         "--scene",
                                         "0",
                                         "--prefs",
                                         dir.Path("prefs.json"),
                                         "--frames",
                                         c.frames,
                                         "--input",
                                         dir.Path("hold.json"),
                                         "--watch",
                                         "Player:Player.celebrating",
                                         "--trace",
                                         dir.Path("trace.jsonl")};
        if (c.option) args.push_back("--dev-victory-key");
        ProgramRun r = RunProgram(args, VirtualDisplay::Get().name(), dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const std::vector<Json> trace = ReadJsonLines(dir.Path("trace.jsonl"));
        const auto celebrating = Changes(trace, "Player:Player.celebrating");
        int victories = 0;
        for (const Json& l : trace) victories += l["type"] == "match" && l["result"] == "victory";
        if (!c.option) {
            EXPECT_EQ(ValueAt(celebrating, 90), false);
            continue;
        }
        EXPECT_EQ(ValueAt(celebrating, 30), false);
        EXPECT_EQ(ValueAt(celebrating, 31), true);  // held before frame 31
        EXPECT_EQ(victories, 1);
        EXPECT_NE(r.out.find("outcome:   victory (scene 0 "), std::string::npos) << r.out;
    }
}

// A soldier's health bar follows it on the screen; a press on the bar is a press on the
// scene, so the joystick starts there as anywhere else in the lower third.
TEST(PlayWindow, APressOnASoldiersHealthBarSteers) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string assets = HS_TEST_DATA "/desktop/shooter_look";
    const std::string display = VirtualDisplay::Get().name();
    ProgramRun where = RunProgram({"play", "--assets", assets, "--prefs", dir.Path("prefs.json"),
                                   "--frames", "1", "--ui", dir.Path("ui.json")},
                                  display, dir);
    ASSERT_EQ(where.code, 0) << where.err;
    const Json ui = ReadJson(dir.Path("ui.json"));
    const Json* bar = Element(ui, "Player/HealthBarHolder/HealthBar");
    ASSERT_TRUE(bar);
    const auto [x, y] = Centre(*bar);
    ASSERT_GT(y, 720.0 * 2 / 3);
    WriteFile(dir.Path("drag.json"),
              Json::array({{{"at", 0.2},
                            {"drag", {{"from", {x, y}}, {"to", {x, y - 100}}, {"seconds", 0.5}}}}})
                  .dump());
    ProgramRun r = RunProgram(
        {"play", "--assets", assets, "--prefs", dir.Path("prefs.json"), "--frames", "60", "--input",
         dir.Path("drag.json"), "--watch", "Player:position", "--trace", dir.Path("trace.jsonl")},
        display, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto position = Changes(ReadJsonLines(dir.Path("trace.jsonl")), "Player:position");
    const Json before = ValueAt(position, 12), after = ValueAt(position, 60);
    EXPECT_GT(after[2].get<double>() - before[2].get<double>(), 1.0) << after.dump();
}
