// `heelsquad play` end to end: the real binary in a real window on a virtual X display of the
// test's own (Xvfb with Mesa's software OpenGL), observed through its screenshot, its UI layout
// file, its trace and its summary. Here: a run without a display, pointer actions, interrupts and
// the heels race in the window (the shooter and first person have files of their own).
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

long long FrameOfCall(const std::vector<Json>& trace, const std::string& key) {
    for (const Json& l : trace)
        if (l["type"] == "call" && l["action"].contains(key)) return l["frame"];
    return -1;
}

// Where race level 1 draws its start button and joystick, as a script author finds out: from
// the UI layout of the level's first frame in the window, and (the joystick comes up with the
// start) of a frame after a click on the start button.
struct RaceLevelLayout {
    Json ui;
    double startX = 0, startY = 0, stickX = 0, stickY = 0, stickRadius = 0;
};

RaceLevelLayout LayoutOfRaceLevel1(const std::vector<std::string>& play, const std::string& display,
                                   const TempDir& dir) {
    RaceLevelLayout layout;
    std::vector<std::string> args = play;
    for (const char* a : {"--frames", "1", "--ui"}) args.push_back(a);
    args.push_back(dir.Path("ui.json"));
    ProgramRun where = RunProgram(args, display, dir);
    EXPECT_EQ(where.code, 0) << where.err;
    if (where.code != 0) return layout;
    layout.ui = ReadJson(dir.Path("ui.json"));
    const Json* start = Element(layout.ui, "Canvas/StartButton");
    EXPECT_TRUE(start) << layout.ui.dump();
    if (!start) return layout;
    std::tie(layout.startX, layout.startY) = Centre(*start);
    EXPECT_EQ(Element(layout.ui, "Canvas/InPlay/Joystick"), nullptr)
        << "the joystick is drawn before the start";

    const std::string script = dir.Path("start.json");
    WriteFile(script,
              Json::array({{{"frame", 1}, {"click", {layout.startX, layout.startY}}}}).dump());
    args = play;
    for (const char* a : {"--frames", "3", "--input"}) args.push_back(a);
    args.push_back(script);
    args.push_back("--ui");
    args.push_back(dir.Path("ui_started.json"));
    where = RunProgram(args, display, dir);
    EXPECT_EQ(where.code, 0) << where.err;
    if (where.code != 0) return layout;
    const Json started = ReadJson(dir.Path("ui_started.json"));
    const Json* stick = Element(started, "Canvas/InPlay/Joystick");
    EXPECT_TRUE(stick) << started.dump();
    if (!stick) return layout;
    std::tie(layout.stickX, layout.stickY) = Centre(*stick);
    layout.stickRadius =
        ((*stick)["rect"][3].get<double>() - (*stick)["rect"][1].get<double>()) / 2;
    return layout;
}

// The world position of the object at `path` in a scene file whose objects on that path carry
// no rotation or scale (the race course's groups and points).
std::pair<double, double> GroundPosition(const Json& scene, const std::string& path) {
    const Json* list = &scene["objects"];
    double x = 0, z = 0;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string name = path.substr(start, end - start);
        const Json* found = nullptr;
        for (const Json& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) return {NAN, NAN};
        if (found->contains("position")) {
            x += (*found)["position"][0].get<double>();
            z += (*found)["position"][2].get<double>();
        }
        list = found->contains("children") ? &(*found)["children"] : nullptr;
        if (!list && end < path.size()) return {NAN, NAN};
        start = end + 1;
    }
    return {x, z};
}

// How a player with only a mouse plays race level 1, worked out from the level file: she drags
// the joystick toward her nearest heel until her gate opens, into the gate, lets the slide carry
// her, does the same on the second platform, then crosses the finish line and waits for the
// level-complete panel. She walks 8 units a second; a drag steers for its whole length.
struct MousePlan {
    Json script = Json::array();
    long long frame = 0;  // the frame after the last step
    std::pair<double, double> here;
    double jx, jy;

    void Steer(std::pair<double, double> to, int extraFrames = 0) {
        const double dx = to.first - here.first, dz = to.second - here.second;
        const double d = std::hypot(dx, dz);
        if (d < 1e-6) return;
        const double step = 8.0 / 60;
        const long long n = static_cast<long long>(std::ceil(d / step)) + extraFrames;
        const double reach = 400;  // far past the joystick's rim: full speed from the first frame
        script.push_back({{"frame", frame + 1},
                          {"drag",
                           {{"from", {jx, jy}},
                            {"to", {jx + dx / d * reach, jy - dz / d * reach}},
                            {"seconds", static_cast<double>(n + 1) / 60}}}});
        frame += n + 1;
        here = {here.first + dx / d * step * static_cast<double>(n),
                here.second + dz / d * step * static_cast<double>(n)};
    }
};
}  // namespace

TEST(PlayWindow, WithoutADisplayItSaysSoInOneLine) {
    TempDir dir;
    ProgramRun r = RunProgram({"play", "--scene", "1", "--prefs", dir.Path("prefs.json")}, "", dir);
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.err,
              "heelsquad play: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
    EXPECT_FALSE(fs::exists(dir.Path("prefs.json")));  // nothing ran, nothing stored
}

TEST(PlayWindow, PointerActionsAreCheckedBeforeAnyWindowOpens) {
    TempDir dir;
    struct Case {
        const char* command;
        const char* script;
        const char* problem;
    };
    const Case cases[] = {
        {"sim", R"([{"at": 1, "click": [10, 20]}])",
         "/0/click: click points at the screen and needs the window: run this script with "
         "heelsquad play"},
        {"play", R"([{"at": 1, "click": [10]}])",
         "/0/click: expected window pixels [x, y] (0 or more, from the top left), got a list"},
        {"play", R"([{"at": 1, "drag": {"from": [1, 2], "to": [3, 4]}}])",
         "/0/drag: missing seconds"},
        {"play", R"([{"at": 1, "drag": {"from": [1, 2], "to": [3, -4], "seconds": 0}}])",
         "/0/drag/to: expected window pixels"},
        {"play", R"([{"at": 1, "drag": {"from": [1, 2], "to": [3, 4], "seconds": 0}}])",
         "/0/drag/seconds: expected seconds (a number more than 0), got 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const std::string script = dir.Path("script.json");
        WriteFile(script, c.script);
        // No display at all: a play run that got as far as the window would say so instead.
        ProgramRun r = RunProgram({c.command, "--scene", "1", "--frames", "5", "--input", script,
                                   "--prefs", dir.Path("prefs.json")},
                                  "", dir);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(script + ": " + c.problem), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("display"), std::string::npos) << r.err;
    }
}

TEST(PlayWindow, RaceLevelShowsThePlayerInHerColourAfterTheStart) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string script = dir.Path("start.json");
    WriteFile(script, R"([{"at": 0.5, "press": "Canvas/StartButton"}])");
    // From the race's boot scene, so the analytics start as they do for a player.
    ProgramRun r =
        RunProgram({"play", "--build", "build.json", "--prefs", dir.Path("prefs.json"), "--frames",
                    "150", "--input", script, "--screenshot", dir.Path("shot.png"), "--dump",
                    dir.Path("dump.json"), "--trace", dir.Path("trace.jsonl")},
                   VirtualDisplay::Get().name(), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("frame time: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("screenshot: " + dir.Path("shot.png") + " (1280x720)"), std::string::npos)
        << r.out;
    const std::vector<Json> trace = ReadJsonLines(dir.Path("trace.jsonl"));
    bool level1 = false, started = false;
    for (const Json& l : trace) {
        level1 |= l["type"] == "scene" && l["index"] == 1 && l["name"] == "race_1";
        started |= l["type"] == "event" && l["id"] == "Gameplay:Level:1:Start";
    }
    EXPECT_TRUE(level1);
    EXPECT_TRUE(started);

    Json playerColour;
    const Json dump = ReadJson(dir.Path("dump.json"));
    for (const Json& o : dump["objects"])
        for (const char* type : {"MeshRenderer", "SkinnedMeshRenderer"})
            if (const Json* renderer = ComponentOf(o, type))
                for (const Json& m : (*renderer)["fields"]["materials"])
                    if (m["name"] == "Player") playerColour = m["color"];
    ASSERT_TRUE(playerColour.is_array()) << "no \"Player\" material in the level";

    const Picture shot = LoadPng(dir.Path("shot.png"));
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    std::set<int> colours;
    int player = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* px = shot.At(x, y);
            colours.insert((px[0] >> 3) << 10 | (px[1] >> 3) << 5 | (px[2] >> 3));
            const bool central = std::abs(x - shot.width / 2) < shot.width * 0.15 &&
                                 std::abs(y - shot.height / 2) < shot.height * 0.3;
            if (central && SameHue(px, playerColour, 0.06)) ++player;
        }
    EXPECT_GT(colours.size(), 50u) << "the picture is nearly blank";
    EXPECT_GE(player, 80) << "the player's colour is not near the centre of the picture";
}

TEST(PlayWindow, ClickOnStartStartsTheRaceAndAJoystickDragWalks) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string display = VirtualDisplay::Get().name();
    auto args = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = {"play", "--scene", "1", "--prefs", dir.Path("prefs.json")};
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const RaceLevelLayout layout = LayoutOfRaceLevel1(args({}), display, dir);
    ASSERT_FALSE(HasFailure());
    const double sx = layout.startX, sy = layout.startY;
    const double jx = layout.stickX, jy = layout.stickY, radius = layout.stickRadius;

    const Json script = {
        {{"at", 0.3}, {"click", {sx, sy}}},
        {{"at", 1.0},
         {"drag", {{"from", {jx, jy}}, {"to", {jx, jy - 2 * radius}}, {"seconds", 1.0}}}},
    };
    WriteFile(dir.Path("script.json"), script.dump());
    ProgramRun r = RunProgram(args({"--frames", "150", "--input", dir.Path("script.json"),
                                    "--watch", "GameManager.gameStarted", "--watch",
                                    "Player:position", "--trace", dir.Path("trace.jsonl")}),
                              display, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Json> trace = ReadJsonLines(dir.Path("trace.jsonl"));
    const auto started = Changes(trace, "GameManager.gameStarted");
    const auto position = Changes(trace, "Player:position");
    const long long click = FrameOfCall(trace, "click"), drag = FrameOfCall(trace, "drag");
    ASSERT_EQ(click, 19);  // at 0.3 s with 1/60 s frames
    EXPECT_EQ(ValueAt(started, click - 1), false);
    EXPECT_EQ(ValueAt(started, click), true);  // pressed before that frame ran

    const Json before = ValueAt(position, drag);
    EXPECT_EQ(ValueAt(position, click - 1), before) << "the player moved before the drag";
    const Json after = ValueAt(position, 150);
    const double dx = after[0].get<double>() - before[0].get<double>();
    const double dz = after[2].get<double>() - before[2].get<double>();
    EXPECT_GT(dz, 3.0) << after.dump();  // up on the joystick is forward in the world
    EXPECT_LT(std::abs(dx), 0.2 * dz) << after.dump();
}

// Which presses steer and which press buttons, on a small scene: a walker steered by the
// joystick, a button that raises the orbit camera's view point, and a panel.
TEST(PlayWindow, PressesOnTheUiNeverSteerAndButtonsFireOnReleaseOverThem) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string scene = HS_TEST_DATA "/desktop/pointer_routing.json";
    const std::string display = VirtualDisplay::Get().name();
    ProgramRun where = RunProgram({"play", "--scene", scene, "--prefs", dir.Path("prefs.json"),
                                   "--frames", "1", "--ui", dir.Path("ui.json")},
                                  display, dir);
    ASSERT_EQ(where.code, 0) << where.err;
    const Json ui = ReadJson(dir.Path("ui.json"));
    const Json *button = Element(ui, "Canvas/Raise"), *panel = Element(ui, "Canvas/Panel");
    ASSERT_TRUE(button && panel) << ui.dump();
    const auto [bx, by] = Centre(*button);
    const auto [px, py] = Centre(*panel);
    const double height = ui["height"];
    ASSERT_GT(by, height * 2 / 3);  // both lie where a press on the scene would steer
    ASSERT_GT(py, height * 2 / 3);

    const Json script = {
        // Down and up again on the button (moving within it): pressed once.
        {{"at", 0.2}, {"drag", {{"from", {bx, by + 10}}, {"to", {bx, by - 10}}, {"seconds", 0.3}}}},
        // Down on the button, up beside it: not pressed.
        {{"at", 0.7}, {"drag", {{"from", {bx, by}}, {"to", {bx - 200, by}}, {"seconds", 0.3}}}},
        // On the panel, and across the top of the screen: nothing.
        {{"at", 1.2}, {"drag", {{"from", {px, py}}, {"to", {px, py - 150}}, {"seconds", 0.3}}}},
        {{"at", 1.7}, {"drag", {{"from", {640, 100}}, {"to", {640, 20}}, {"seconds", 0.3}}}},
        // Anywhere else in the lower third: a joystick under the finger; up walks forward.
        {{"at", 2.2},
         {"drag", {{"from", {150, height - 40}}, {"to", {150, height - 140}}, {"seconds", 0.5}}}},
        {{"at", 3.0}, {"click", {bx, by}}},
    };
    WriteFile(dir.Path("script.json"), script.dump());
    ProgramRun r = RunProgram(
        {"play", "--scene", scene, "--prefs", dir.Path("prefs.json"), "--frames", "200", "--input",
         dir.Path("script.json"), "--watch", "Walker:position", "--watch",
         "Main Camera:ARPGCameraController.targetHeight", "--trace", dir.Path("trace.jsonl")},
        display, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Json> trace = ReadJsonLines(dir.Path("trace.jsonl"));

    // Frames: a drag at `at` starts before frame at * 60 + 1 and lets go 0.3 s later.
    const auto raised = Changes(trace, "Main Camera:ARPGCameraController.targetHeight");
    ASSERT_EQ(raised.size(), 3u) << trace.size();
    EXPECT_EQ(raised[1].first, 31);   // released over the button at 0.5 s
    EXPECT_EQ(raised[2].first, 181);  // the click at 3.0 s
    EXPECT_EQ(raised[2].second.get<double>() - raised[0].second.get<double>(), 2);

    const auto position = Changes(trace, "Walker:position");
    const Json still = ValueAt(position, 0);
    EXPECT_EQ(ValueAt(position, 132), still)
        << "a press on the UI or the top of the screen steered";
    const Json walked = ValueAt(position, 200);
    EXPECT_GT(walked[2].get<double>() - still[2].get<double>(), 1.0) << walked.dump();
    EXPECT_LT(std::abs(walked[0].get<double>() - still[0].get<double>()), 0.1) << walked.dump();
}

TEST(PlayWindow, GateLabelShowsTheHeelOnceTaken) {
    REQUIRE_DISPLAY();
    TempDir dir;
    // The first heel of the race autopilot, found headless: the same run in the window takes
    // it on the same frame.
    Result sim = RunCli({"sim", "--scene", "1", "--autopilot", "--seconds", "20", "--quiet",
                         "--prefs", dir.Path("sim_prefs.json"), "--watch", "Game_Manager.GateValue",
                         "--trace", dir.Path("sim.jsonl")});
    ASSERT_EQ(sim.code, 0) << sim.err;
    long long heel = -1;
    int value = 0;
    const auto changes = Changes(ReadJsonLines(dir.Path("sim.jsonl")), "Game_Manager.GateValue");
    for (const auto& [frame, v] : changes)
        if (heel < 0 && v.is_number() && v.get<int>() > 0) {
            heel = frame;
            value = v.get<int>();
        }
    ASSERT_GT(heel, 2) << "the autopilot took no heel in 20 s";

    struct Frame {
        Picture shot;
        Json ui, dump;
    };
    auto play = [&](long long frames, const std::string& name) {
        ProgramRun r = RunProgram(
            {"play", "--scene", "1", "--autopilot", "--prefs", dir.Path(name + "_prefs.json"),
             "--frames", std::to_string(frames), "--screenshot", dir.Path(name + ".png"), "--ui",
             dir.Path(name + ".json"), "--dump", dir.Path(name + "_dump.json")},
            VirtualDisplay::Get().name(), dir);
        EXPECT_EQ(r.code, 0) << r.err;
        return Frame{LoadPng(dir.Path(name + ".png")), ReadJson(dir.Path(name + ".json")),
                     ReadJson(dir.Path(name + "_dump.json"))};
    };
    // Just before the heel, and once the camera has settled a little (the label stands over
    // the gate, which the start framing may not show), before the next heel.
    long long later = heel + 60;
    for (const auto& [frame, v] : changes)
        if (frame > heel && frame - 1 < later) later = frame - 1;
    const Frame before = play(heel - 1, "before"), after = play(later, "after");

    // The label the race writes the first gate's percentage to, and how it is drawn.
    const Json* race = nullptr;
    for (const Json& o : after.dump["objects"])
        if (ComponentOf(o, "Game_Manager")) race = &o;
    ASSERT_TRUE(race);
    const std::string labelPath = (*ComponentOf(*race, "Game_Manager"))["fields"]["GatePercent"];
    const Json* labelObject = ObjectIn(after.dump, labelPath);
    ASSERT_TRUE(labelObject);
    const Json colour = (*ComponentOf(*labelObject, "Text"))["fields"]["color"];

    const Json* is = Element(after.ui, labelPath);
    ASSERT_TRUE(is) << labelPath << " is not drawn " << later - heel << " frames after the heel";
    EXPECT_EQ((*is)["text"], std::to_string(value) + "%");
    if (const Json* was = Element(before.ui, labelPath)) {
        EXPECT_NE((*was)["text"], (*is)["text"]);
    }
    // The text is in the picture, inside the label's box.
    const Json& r = (*is)["rect"];
    int drawn = 0;
    for (int y = std::max(0, static_cast<int>(r[1].get<double>()));
         y < std::min(after.shot.height, static_cast<int>(r[3].get<double>())); ++y)
        for (int x = std::max(0, static_cast<int>(r[0].get<double>()));
             x < std::min(after.shot.width, static_cast<int>(r[2].get<double>())); ++x)
            drawn += Exactly(after.shot.At(x, y), colour);
    EXPECT_GE(drawn, 20) << "the label's text is not in the picture";
}

// Labels that follow scene objects are drawn where the main camera shows the object, offset by
// their position, and left out while the object is behind the camera.
TEST(PlayWindow, FollowingLabelsSitOverTheirObjects) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string scene = HS_TEST_DATA "/desktop/follow_labels.json";
    Result headless = RunCli({"sim", "--scene", scene, "--frames", "1", "--quiet", "--prefs",
                              dir.Path("sim_prefs.json"), "--dump", dir.Path("dump.json")});
    ASSERT_EQ(headless.code, 0) << headless.err;
    const Json dump = ReadJson(dir.Path("dump.json"));
    const Json* label = ObjectIn(dump, "Canvas/OverAhead");
    ASSERT_TRUE(label);
    EXPECT_EQ((*ComponentOf(*label, "Text"))["fields"]["follow"], "Ahead");

    ProgramRun r =
        RunProgram({"play", "--scene", scene, "--prefs", dir.Path("prefs.json"), "--frames", "2",
                    "--ui", dir.Path("ui.json"), "--screenshot", dir.Path("shot.png")},
                   VirtualDisplay::Get().name(), dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const Json ui = ReadJson(dir.Path("ui.json"));
    // 1280 x 720: the 1080 x 1920 reference frame is drawn at 0.375 window pixels per pixel.
    struct Case {
        const char* path;
        double x, y;  // expected centre
    };
    const Case cases[] = {
        {"Canvas/OverAhead", 640, 360 - 100 * 0.375},  // straight ahead, 100 reference px up
        // 5 to the right at 10 ahead: the camera's 60 degrees are the picture's width.
        {"Canvas/OverRight", 640 + 640 * 0.5 / std::tan(M_PI / 6), 360},
        {"Canvas/Anchored", 640, 720 * 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const Json* e = Element(ui, c.path);
        ASSERT_TRUE(e);
        const Json& rect = (*e)["rect"];
        EXPECT_NEAR((rect[0].get<double>() + rect[2].get<double>()) / 2, c.x, 0.5);
        EXPECT_NEAR((rect[1].get<double>() + rect[3].get<double>()) / 2, c.y, 0.5);
        EXPECT_EQ((*e)["follows"], std::string(c.path) != "Canvas/Anchored");
    }
    EXPECT_FALSE(Element(ui, "Canvas/OverBehind"));

    const Picture shot = LoadPng(dir.Path("shot.png"));
    const Json& rect = (*Element(ui, "Canvas/OverAhead"))["rect"];
    const Json yellow = {1, 0.9, 0.3};
    int inside = 0, outside = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (Exactly(shot.At(x, y), yellow))
                (x >= rect[0].get<double>() && x <= rect[2].get<double>() &&
                         y >= rect[1].get<double>() && y <= rect[3].get<double>()
                     ? inside
                     : outside)++;
    EXPECT_GE(inside, 40);
    EXPECT_EQ(outside, 0);
}

// Ctrl+C in the terminal (or TERM from the desktop) ends play like closing the window: the
// frame finishes, the summary is printed, the trace is complete and the stored progress stays
// whole.
TEST(PlayWindow, InterruptQuitsBetweenFrames) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string prefs = R"({"LevelNumber": 1, "Sound_Allowed": 0})";
    WriteFile(dir.Path("prefs.json"), prefs);
    Program game({"play", "--build", "build.json", "--prefs", dir.Path("prefs.json"), "--trace",
                  dir.Path("trace.jsonl"), "--analytics", dir.Path("events.jsonl")},
                 VirtualDisplay::Get().name(), dir);
    // Wait until the boot scene has handed over to the stored level (each event is written
    // out as it is sent).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool playing = false;
    while (!playing && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        playing =
            ReadFile(dir.Path("events.jsonl")).find("Gameplay:Level:1:Start") != std::string::npos;
    }
    ASSERT_TRUE(playing);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    game.Signal(SIGTERM);
    ProgramRun r = game.Wait(30);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("scenes:    0 boot -> 1 race_1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("frame time: "), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(dir.Path("prefs.json")), prefs);  // the game stored nothing new
    // Every line of the trace is whole (each one parses) and the last one is finished.
    const std::vector<Json> trace = ReadJsonLines(dir.Path("trace.jsonl"));
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(ReadFile(dir.Path("trace.jsonl")).back(), '\n');
}

// The issue's promise to a new player: race level 1 can be played to the end with the mouse
// alone, and the level-complete panel's button opens level 2.
TEST(PlayWindow, AMouseAloneWinsRaceLevelOneAndItsNextButtonOpensLevelTwo) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string display = VirtualDisplay::Get().name();
    const std::vector<std::string> base = {"play", "--scene", "1", "--prefs",
                                           dir.Path("prefs.json")};
    auto args = [&](std::vector<std::string> extra) {
        std::vector<std::string> a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const RaceLevelLayout layout = LayoutOfRaceLevel1(base, display, dir);
    ASSERT_FALSE(HasFailure());
    const Json& ui = layout.ui;
    const double sx = layout.startX, sy = layout.startY;

    const Json level = ReadJson(std::string(HS_ASSETS_DIR) + "/scenes/race_1.json");
    MousePlan plan;
    plan.jx = layout.stickX;
    plan.jy = layout.stickY;
    plan.here = GroundPosition(level, "Player");
    plan.script.push_back({{"frame", 19}, {"click", {sx, sy}}});
    plan.frame = 19;
    int firstGate = 0;
    for (const Json& o : level["objects"])
        if (o["name"] == "Player")
            firstGate = o["components"]["Shoes_Controller"]["HeelsToCollect"].get<int>() + 1;
    const char* slideEnds[] = {"Course/SlidePoints/Slide1End", "Course/SlidePoints/Slide2End"};
    for (int platform = 1; platform <= 2; ++platform) {
        std::vector<std::pair<double, double>> heels;
        for (int i = 1; i <= 13; ++i)
            heels.push_back(GroundPosition(level, "Course/Platform" + std::to_string(platform) +
                                                      "Pickups/Heel" + std::to_string(i)));
        for (int taken = 0; taken < (platform == 1 ? firstGate : 13); ++taken) {
            auto nearest = std::min_element(heels.begin(), heels.end(), [&](auto& a, auto& b) {
                return std::hypot(a.first - plan.here.first, a.second - plan.here.second) <
                       std::hypot(b.first - plan.here.first, b.second - plan.here.second);
            });
            plan.Steer(*nearest);
            heels.erase(nearest);
        }
        plan.Steer(GroundPosition(level, "Course/Gate" + std::to_string(platform) + "Trigger"), 6);
        plan.frame += 150;  // the slide carries her down
        plan.here = GroundPosition(level, slideEnds[platform - 1]);
    }
    auto finish = GroundPosition(level, "Course/FinalTrigger");
    plan.Steer({finish.first, finish.second + 1}, 6);
    plan.frame += 6 * 60;  // onto the stage, four seconds of dancing, then the panel
    // The panel's button sits where the scene anchors it: at 0.4 of the height, centred.
    const double height = ui["height"].get<double>();
    plan.script.push_back({{"frame", plan.frame}, {"click", {sx, height * (1 - 0.4)}}});
    WriteFile(dir.Path("mouse.json"), plan.script.dump());

    ProgramRun r = RunProgram(
        args({"--frames", std::to_string(plan.frame + 5), "--input", dir.Path("mouse.json"),
              "--watch", "Canvas/LevelComplete_Panel:active", "--watch",
              "Canvas/LevelFialed_Panel:active", "--trace", dir.Path("trace.jsonl")}),
        display, dir);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<Json> trace = ReadJsonLines(dir.Path("trace.jsonl"));
    EXPECT_EQ(ValueAt(Changes(trace, "Canvas/LevelComplete_Panel:active"), plan.frame - 1), true);
    EXPECT_EQ(ValueAt(Changes(trace, "Canvas/LevelFialed_Panel:active"), plan.frame - 1), false);
    std::vector<std::string> scenes;
    for (const Json& l : trace)
        if (l["type"] == "scene") scenes.push_back(l["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{"race_1", "race_2"}));
}
