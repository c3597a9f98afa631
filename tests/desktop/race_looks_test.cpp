// How the race reads in the window: the follow camera's view keeps the rivals in the picture
// (counted by the screenshot run's object list), the heels grow visibly, the view's width holds
// in any window shape, and a panel covers the whole window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/render/frame_view.h"
#include "desktop/ui_layout.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/asset_library.h"
#include "tests/support/cli_test_support.h"
#include "tests/support/window_harness.h"

using namespace cli_test;
using hs::Json;

namespace {

// Pixels each part of the picture covers, summed over the objects under each path prefix.
std::map<std::string, long long> Coverage(const Json& ui,
                                          const std::vector<std::string>& prefixes) {
    std::map<std::string, long long> out;
    for (const std::string& p : prefixes) out[p] = 0;
    for (const Json& o : ui["objects"])
        for (const std::string& p : prefixes)
            if (o["path"].get<std::string>().rfind(p, 0) == 0)
                out[p] += o["pixels"].get<long long>();
    return out;
}

const std::string kRival1 = "Rival1Holder/Rival1/", kRival2 = "Rival2Holder/Rival2/";
const std::string kHeels[] = {"Player/Model/Shoe1/", "Player/Model/Shoe2/"};

TEST(RaceLooks, TheScreenshotRunCountsWhatLevelOneShowsAndBothRivalsAreInThePicture) {
    REQUIRE_DISPLAY();
    TempDir dir;
    // The autopilot's race on level 1: just after the start, in the middle of the first
    // platform, on the first slide, in the middle of the second platform and as she crosses the
    // finish line; and, for her heels, just before her first gate opens.
    struct Moment {
        const char* name;
        int frame;
        bool onFirstPlatform;
        bool counted;  // one of the race's five moments
    };
    const Moment moments[] = {{"start", 30, true, true},
                              {"mid-platform 1", 240, true, true},
                              {"before the first gate", 470, true, false},
                              {"on the first slide", 545, false, true},
                              {"mid-platform 2", 1050, false, true},
                              {"at the finish", 1404, false, true}};
    std::vector<std::unique_ptr<Program>> runs;
    for (const Moment& m : moments) {
        const std::string tag = std::to_string(m.frame);
        runs.push_back(std::make_unique<Program>(
            std::vector<std::string>{"play", "--scene", "1", "--autopilot", "--frames", tag,
                                     "--prefs", dir.Path("prefs" + tag + ".json"), "--ui",
                                     dir.Path("ui" + tag + ".json")},
            VirtualDisplay::Get().name(), dir));
    }
    std::map<std::string, std::map<std::string, long long>> seen;
    int withBothRivals = 0;
    std::string report;
    for (size_t i = 0; i < runs.size(); ++i) {
        const Moment& m = moments[i];
        SCOPED_TRACE(m.name);
        const ProgramRun r = runs[i]->Wait();
        ASSERT_EQ(r.code, 0) << r.err;
        const Json ui = ReadJson(dir.Path("ui" + std::to_string(m.frame) + ".json"));
        ASSERT_TRUE(ui["objects"].is_array()) << ui.dump();
        // Most covered first, every entry a scene path with a pixel count.
        long long previous = -1;
        for (const Json& o : ui["objects"]) {
            EXPECT_FALSE(o["path"].get<std::string>().empty());
            EXPECT_GT(o["pixels"].get<long long>(), 0);
            if (previous >= 0) {
                EXPECT_LE(o["pixels"].get<long long>(), previous);
            }
            previous = o["pixels"].get<long long>();
        }
        seen[m.name] = Coverage(ui, {kRival1, kRival2, "Player/Model", kHeels[0], kHeels[1],
                                     "Course/Ground/Platform1"});
        EXPECT_GT(seen[m.name]["Player/Model"], 1000) << "the player is not in the picture";
        if (m.onFirstPlatform) {
            EXPECT_GT(seen[m.name]["Course/Ground/Platform1"], 100000);
        }
        if (!m.counted) continue;
        // A rival is in the picture when her colours cover a few hundred pixels.
        const bool both = seen[m.name][kRival1] >= 300 && seen[m.name][kRival2] >= 300;
        withBothRivals += both ? 1 : 0;
        report += testing::PrintToString(m.name) + ": " + std::to_string(seen[m.name][kRival1]) +
                  " / " + std::to_string(seen[m.name][kRival2]) + "\n";
    }
    // The rivals race beside her across the first two platforms and down the first slide; only
    // at the finish may she have left them behind.
    EXPECT_GE(withBothRivals, 4) << "pixels of the first / second rival:\n" << report;
    // Nine heels in, her shoes stand far taller under her than at the start (measured against
    // her body, which the camera shows a little closer at the start).
    const auto heels = [&](const char* moment) {
        return static_cast<double>(seen[moment][kHeels[0]] + seen[moment][kHeels[1]]) /
               static_cast<double>(seen[moment]["Player/Model"]);
    };
    EXPECT_GT(heels("before the first gate"), 2.5 * heels("start"));
}

// The view through the main camera of race level 1, as the window draws it at `width` x
// `height`: where the course's lanes fall across the picture.
struct LaneView {
    float player = 0, rival1 = 0, rival2 = 0;  // 0..1 across the picture
};

LaneView LanesOfLevel1(int width, int height) {
    hs::World w;
    w.SetSceneSource(hs::AssetLibrary::Open(HS_ASSETS_DIR));
    w.LoadSceneNow(1);
    for (int i = 0; i < 120; ++i) w.Step(1.0f / 60);  // the camera settles behind her
    const hs::Camera* camera = hs::Camera::main(w);
    LaneView v;
    if (!camera) return v;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const auto across = [&](const char* path) {
        const hs::GameObject* o = w.Find(path);
        return o ? hs::desktop::FrameView::ToViewport(*camera, o->transform().position(), aspect).x
                 : -1.0f;
    };
    v.player = across("Player");
    v.rival1 = across("Rival1Holder/Rival1");
    v.rival2 = across("Rival2Holder/Rival2");
    return v;
}

TEST(RaceLooks, TheCameraShowsTheSameBreadthOfTheCourseInAnyLandscapeWindowAndRoomInPortrait) {
    struct Case {
        int width, height;
    };
    for (const Case c : {Case{1280, 720}, Case{1920, 800}, Case{720, 720}, Case{540, 960}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const LaneView v = LanesOfLevel1(c.width, c.height);
        EXPECT_NEAR(v.player, 0.5f, 0.05f);
        // Both rivals beside her, inside the picture, at the start of the race.
        EXPECT_GT(v.rival1, 0.55f);
        EXPECT_LT(v.rival1, 0.99f);
        EXPECT_LT(v.rival2, 0.45f);
        EXPECT_GT(v.rival2, 0.01f);
        if (c.width >= c.height) {
            const LaneView square = LanesOfLevel1(720, 720);
            EXPECT_NEAR(v.rival1, square.rival1, 0.01f) << "a wider window stretches the view";
        }
    }
}

TEST(RaceLooks, TheFieldOfViewIsTheWidthOfThePictureUpToATallestView) {
    hs::Camera camera;
    camera.fieldOfView = 60;
    const auto horizontal = [&](float aspect) {
        const float v = hs::desktop::FrameView::VerticalView(camera, aspect) * hs::Mathf::Deg2Rad;
        return 2 * std::atan(std::tan(v / 2) * aspect) * hs::Mathf::Rad2Deg;
    };
    EXPECT_NEAR(horizontal(16.0f / 9), 60, 0.01f);
    EXPECT_NEAR(horizontal(21.0f / 9), 60, 0.01f);
    EXPECT_NEAR(hs::desktop::FrameView::VerticalView(camera, 1), 60, 0.01f);
    // A phone held upright: the height stops at the tallest view, the width narrows a little.
    EXPECT_NEAR(hs::desktop::FrameView::VerticalView(camera, 9.0f / 16),
                hs::desktop::FrameView::kTallestVerticalView, 0.01f);
    EXPECT_GT(horizontal(9.0f / 16), 45);
}

TEST(RaceLooks, APanelCoversTheWholeWindowWithItsButtonInTheMiddle) {
    hs::World w;
    w.SetSceneSource(hs::AssetLibrary::Open(HS_ASSETS_DIR));
    w.LoadSceneNow(1);
    w.Step(1.0f / 60);
    hs::GameObject* canvas = w.Find("Canvas");
    ASSERT_TRUE(canvas);
    for (hs::Transform* child : canvas->transform().children())
        if (child->gameObject().name == "LevelComplete_Panel") child->gameObject().SetActive(true);
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{540, 960}}) {
        SCOPED_TRACE(testing::Message() << width << "x" << height);
        hs::desktop::UiLayout layout;
        layout.Gather(w, width, height);
        const Json ui = layout.Describe();
        const Json *panel = nullptr, *next = nullptr;
        for (const Json& e : ui["elements"]) {
            if (e["path"] == "Canvas/LevelComplete_Panel") panel = &e;
            if (e["path"] == "Canvas/LevelComplete_Panel/NextButton") next = &e;
        }
        ASSERT_TRUE(panel && next) << ui.dump();
        EXPECT_EQ((*panel)["rect"], Json::array({0.0, 0.0, width, height}));
        const double middle =
            ((*next)["rect"][0].get<double>() + (*next)["rect"][2].get<double>()) / 2;
        EXPECT_NEAR(middle, width / 2.0, 1);
        EXPECT_LT((*next)["rect"][2].get<double>() - (*next)["rect"][0].get<double>(),
                  height * 1080.0 / 1920);
    }
}

// A racer's model alone, seen from her left side against the sky, posed by the animator values
// it starts with: the picture's outline of her (every pixel that is not the sky).
struct Outline {
    int width = 0, height = 0;
};

Outline OutlineOfPose(const Json& animatorDefaults, const TempDir& dir, const std::string& tag) {
    Json parameters = Json::array();
    for (const auto& [name, value] : animatorDefaults.items())
        parameters.push_back(
            {{"name", name}, {"type", value.is_boolean() ? "bool" : "float"}, {"default", value}});
    const Json scene = {
        {"objects",
         Json::array(
             {{{"name", "Main Camera"},
               {"tag", "MainCamera"},
               {"position", {-8, 1, 0}},
               {"rotation", {0, 90, 0}},
               {"components",
                {{"Camera", {{"fieldOfView", 60}, {"backgroundColor", {0, 0, 0, 1}}}}}}},
              {{"name", "Racer"},
               {"components", {{"Animator", {{"parameters", parameters}}}}},
               {"children",
                Json::array({{{"name", "Model"},
                              {"position", {0, 1, 0}},
                              {"components",
                               {{"SkinnedMeshRenderer",
                                 {{"materials",
                                   Json::array({{{"name", "Racer"},
                                                 {"color", {0.1, 0.75, 0.7, 1}}}})}}}}}}})}}})}};
    const std::string file = dir.Path(tag + ".json");
    WriteFile(file, scene.dump());
    const ProgramRun r =
        RunProgram({"play", "--scene", file, "--frames", "3", "--prefs",
                    dir.Path(tag + "_prefs.json"), "--screenshot", dir.Path(tag + ".png")},
                   VirtualDisplay::Get().name(), dir);
    EXPECT_EQ(r.code, 0) << r.err;
    const Picture shot = LoadPng(dir.Path(tag + ".png"));
    Outline o;
    if (shot.rgba.empty()) return o;
    int x0 = shot.width, x1 = -1, y0 = shot.height, y1 = -1;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const unsigned char* px = shot.At(x, y);
            if (px[0] + px[1] + px[2] < 30) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    if (x1 >= 0) o = {x1 - x0 + 1, y1 - y0 + 1};
    return o;
}

TEST(RaceLooks, ACharacterStandsWalksFallsAndDancesAsHerAnimatorSays) {
    REQUIRE_DISPLAY();
    TempDir dir;
    const Outline standing = OutlineOfPose({{"Speed", 0.0}}, dir, "standing");
    const Outline walking = OutlineOfPose({{"Speed", 1.0}}, dir, "walking");
    const Outline fallen = OutlineOfPose({{"Speed", 0.0}, {"Falling", true}}, dir, "fallen");
    const Outline dancing = OutlineOfPose({{"Dancing", true}}, dir, "dancing");
    ASSERT_GT(standing.height, 100) << "no body in the picture";
    EXPECT_GT(standing.height, 2 * standing.width) << "standing, she is tall and narrow";
    EXPECT_GT(fallen.width, 2 * fallen.height) << "fallen, she lies along the ground";
    EXPECT_GT(dancing.height, standing.height * 1.1) << "dancing, her arms are up";
    // A stride seen from the side spreads her legs (unless the beat caught them together).
    EXPECT_GT(walking.width, standing.width) << "walking, her legs and arms swing";
}

}  // namespace
