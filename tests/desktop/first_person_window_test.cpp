// `heelsquad play` in first person: the view from the soldier's eyes with its sight line and
// growing gun, and firing with either the secondary mouse button or the on-screen fire button.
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

const std::string kFirstPerson = HS_TEST_DATA "/desktop/first_person";

// Pixels of `colour`'s hue in the lower right quarter of the picture, where the gun is held.
int HuePixelsLowerRight(const Picture& shot, const Json& colour) {
    int n = 0;
    for (int y = shot.height / 2; y < shot.height; ++y)
        for (int x = shot.width / 2; x < shot.width; ++x) n += SameHue(shot.At(x, y), colour, 0.08);
    return n;
}

}  // namespace

// Through the first-person soldier's eyes: the sight line leaves the gun, the wall right in
// front is moved out of the view (layer 1 is not drawn) so the dummy behind it shows, and a
// collected pickable makes the gun larger. The window adds its fire button in the lower right.
TEST(PlayWindow, FirstPersonViewShowsTheSightLineTheGrowingGunAndHidesWhatBlocksTheEyes) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string display = VirtualDisplay::Get().name();
    struct Seen {
        Picture shot;
        Json ui, dump;
    };
    auto look = [&](const char* scene, const char* frames) {
        const std::string tag = scene;
        ProgramRun r = RunProgram(
            {"play", "--assets", kFirstPerson, "--scene", scene, "--prefs", dir.Path("prefs.json"),
             "--frames", frames, "--screenshot", dir.Path(tag + ".png"), "--ui",
             dir.Path(tag + ".json"), "--dump", dir.Path(tag + "-dump.json")},
            display, dir);
        EXPECT_EQ(r.code, 0) << r.err;
        return Seen{LoadPng(dir.Path(tag + ".png")), ReadJson(dir.Path(tag + ".json")),
                    ReadJson(dir.Path(tag + "-dump.json"))};
    };
    const Seen view = look("0", "30");
    const Seen grown = look("1", "60");  // the pickable has flown into the gun by then
    ASSERT_EQ(view.shot.width, 1280);
    ASSERT_EQ(grown.shot.width, 1280);
    auto centre = [](const Seen& s, const std::string& path) {
        const Json* e = Element(s.ui, path);
        EXPECT_TRUE(e) << path << " is not drawn";
        return e ? Centre(*e) : std::pair<double, double>{0, 0};
    };

    const Json sight = FieldOf(view.dump, "Soldier/TargetLine", "LineRenderer", "startColor");
    {
        const auto [x, y] = centre(view, "Canvas/SightLine");
        int green = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                green += Exactly(view.shot.At(static_cast<int>(x) + dx, static_cast<int>(y) + dy),
                                 sight);
        EXPECT_EQ(green, 9) << "no sight line half way along it";
    }
    for (const Seen* s : {&view, &grown}) {
        SCOPED_TRACE(s == &view ? "at the start" : "after a pickable");
        const auto [dx, dy] = centre(*s, "Canvas/Dummy");
        EXPECT_TRUE(SameHue(s->shot.At(static_cast<int>(dx), static_cast<int>(dy)),
                            MaterialIn(s->dump, "Dummy")["color"], 0.08))
            << "the dummy behind the wall does not show";
        const auto [wx, wy] = centre(*s, "Canvas/Wall");
        const Json sky = FieldOf(s->dump, "Soldier/Main Camera", "Camera", "backgroundColor");
        EXPECT_TRUE(Exactly(s->shot.At(static_cast<int>(wx), static_cast<int>(wy)), sky))
            << "the wall in front of the eyes is drawn";
    }

    const Json gun = MaterialIn(view.dump, "Gun")["color"];
    const int before = HuePixelsLowerRight(view.shot, gun),
              after = HuePixelsLowerRight(grown.shot, gun);
    EXPECT_GT(before, 3000) << "the gun is not drawn";
    // From a scale of 0.35 to 0.45: about (0.45 / 0.35)^2 = 1.65 times the area.
    EXPECT_GT(after, before * 1.35) << before << " -> " << after;
    EXPECT_LT(after, before * 2.0) << before << " -> " << after;

    // The fire button: in the lower right of the canvas column, a red disc with its label.
    const Json* fire = Element(view.ui, "FireButton");
    ASSERT_TRUE(fire) << view.ui.dump();
    EXPECT_EQ((*fire)["label"], "Fire");
    const auto [fx, fy] = Centre(*fire);
    const double radius = ((*fire)["rect"][2].get<double>() - (*fire)["rect"][0].get<double>()) / 2;
    EXPECT_GT(fx, 640);
    EXPECT_GT(fy, 720.0 * 2 / 3);
    const unsigned char* disc =
        view.shot.At(static_cast<int>(fx - radius * 0.75), static_cast<int>(fy));
    EXPECT_GT(disc[0], 150);
    EXPECT_LT(disc[1], 90);
}

// The first-person soldier fires one shot a frame while the right mouse button or the fire
// button is held, and a click on the fire button fires one; the fire button never steers,
// the joystick walks.
TEST(PlayWindow, FirstPersonFiresWhileEitherFireButtonIsHeldAndTheJoystickWalks) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const std::string display = VirtualDisplay::Get().name();
    ProgramRun where =
        RunProgram({"play", "--assets", kFirstPerson, "--prefs", dir.Path("prefs.json"), "--frames",
                    "1", "--ui", dir.Path("ui.json")},
                   display, dir);
    ASSERT_EQ(where.code, 0) << where.err;
    const Json ui = ReadJson(dir.Path("ui.json"));
    const Json *fire = Element(ui, "FireButton"), *stick = Element(ui, "Canvas/Joystick");
    ASSERT_TRUE(fire && stick) << ui.dump();
    const auto [fx, fy] = Centre(*fire);
    const auto [sx, sy] = Centre(*stick);
    // A drag of 9.5 frames is held through 10 of them.
    const double tenFrames = 9.5 / 60;

    struct Case {
        const char* what;
        Json script;
        int shots;
        bool walks;
    };
    const Case cases[] = {
        {"the right button held for 10 frames",
         Json::array({{{"frame", 5}, {"mouse", 1}, {"held", true}},
                      {{"frame", 15}, {"mouse", 1}, {"held", false}}}),
         10, false},
        {"a click on the fire button", Json::array({{{"frame", 5}, {"click", {fx, fy}}}}), 1,
         false},
        {"a press on the fire button dragged away from it",
         Json::array(
             {{{"frame", 5},
               {"drag",
                {{"from", {fx, fy}}, {"to", {fx - 200, fy - 150}}, {"seconds", tenFrames}}}}}),
         10, false},
        {"a drag on the joystick",
         Json::array({{{"frame", 5},
                       {"drag", {{"from", {sx, sy}}, {"to", {sx, sy - 150}}, {"seconds", 0.5}}}}}),
         0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir.Path("input.json"), c.script.dump());
        ProgramRun r = RunProgram(
            {"play", "--assets", kFirstPerson, "--prefs", dir.Path("prefs.json"), "--frames", "60",
             "--input", dir.Path("input.json"), "--dump", dir.Path("dump.json")},
            display, dir);
        ASSERT_EQ(r.code, 0) << r.err;
        const Json dump = ReadJson(dir.Path("dump.json"));
        int shots = 0;
        for (const Json& o : dump["objects"]) shots += o["name"] == "Shot";  // each lives 3 s
        EXPECT_EQ(shots, c.shots);
        const Json* soldier = ObjectIn(dump, "Soldier");
        ASSERT_TRUE(soldier);
        const double z = (*soldier)["position"][2];
        if (c.walks)
            EXPECT_GT(z, 1.5);
        else
            EXPECT_EQ(z, 0) << "the soldier walked";
    }
}
