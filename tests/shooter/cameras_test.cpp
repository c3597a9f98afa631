// The shooter's cameras through the world loop: the orbit camera's placement, scroll zoom,
// manual rotation and fading; the first-person camera hiding what blocks its view; the smooth
// follow camera closing its gap.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics.h"
#include "engine/render/renderer.h"
#include "shooter/cameras/arpg_camera_controller.h"
#include "shooter/cameras/cam_smooth_follow.h"
#include "shooter/cameras/fps_cam_manager.h"
#include "tests/support/expect_near.h"

using namespace hs;
using test_support::ExpectNear;

namespace {

constexpr float kDt = 0.02f;

// A target at the origin and an orbit camera on it.
struct Orbit : ::testing::Test {
    World w;
    GameObject* target = nullptr;
    ARPGCameraController* cam = nullptr;
    std::vector<std::string> warnings;

    void SetUp() override {
        w.log().AddSink([this](LogLevel level, const std::string& text) {
            if (level == LogLevel::Warning) warnings.push_back(text);
        });
        target = w.CreateGameObject("Target");
        GameObject* go = w.CreateGameObject("Camera");
        cam = go->AddComponent<ARPGCameraController>();
        cam->target = target;
    }
    float Yaw() const { return cam->transform().eulerAngles().y; }
    // A solid box with a renderer of colour `color`.
    GameObject* Box(const char* name, Vector3 at, int layer, Color color) {
        GameObject* go = w.CreateGameObject(name);
        go->transform().SetPosition(at);
        go->layer = layer;
        go->AddComponent<BoxCollider>()->size = {4, 4, 0.5f};
        go->AddComponent<MeshRenderer>()->materials = {Material("Wall", color)};
        return go;
    }
    static Color ColorOf(GameObject* go) { return go->GetComponent<Renderer>()->material().color; }
    // Camera at (0, 1, -10) looking at the origin, fading what blocks it on layer 8.
    void FadeLayer8() {
        cam->camXAngle = 0;
        cam->fadeObjects = true;
        cam->layersToTransparent = {8};
        cam->LayersToIgnore = 1 << 8;  // the ray hits only the layers of the mask
    }
};

}  // namespace

TEST_F(Orbit, StandsBehindAndAboveTheTargetLookingAlongItsRotation) {
    struct Case {
        Vector3 targetAt;
        float pitch, yaw, distance, height;
        Vector3 position;
    } cases[] = {
        {{0, 0, 0}, 0, 0, 10, 1, {0, 1, -10}},
        {{2, 0, 3}, 90, 0, 4, 1, {2, 5, 3}},
        {{0, 0, 0}, 45, 90, 10, 0, {-7.0710678f, 7.0710678f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw);
        World fresh;
        GameObject* t = fresh.CreateGameObject("Target");
        t->transform().SetPosition(c.targetAt);
        GameObject* go = fresh.CreateGameObject("Camera");
        go->transform().SetEulerAngles({0, c.yaw, 0});  // the yaw is taken on start
        auto* orbit = go->AddComponent<ARPGCameraController>();
        orbit->target = t;
        orbit->camXAngle = c.pitch;
        orbit->startingDistance = c.distance;
        orbit->targetHeight = c.height;
        fresh.Step(kDt);
        ExpectNear(go->transform().position(), c.position);
        ExpectNear(go->transform().forward(), Quat::Euler(c.pitch, c.yaw, 0) * vec3::forward);
    }
}

TEST_F(Orbit, ScrollZoomStepsByFrameTimeAndClampsToItsBounds) {
    struct Case {
        float from, scroll, to;
    } cases[] = {
        {3.2f, 0.01f, 3},    // 2.8 is below minDistance
        {10, 5, 9.6f},       // the size of the scroll does not matter
        {10, 0.001f, 9.6f},  //
        {19.9f, -0.5f, 20},  // 20.3 is above maxDistance
        {10, -3, 10.4f},     //
        {10, 0, 10},         // no scroll, no zoom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " scrolled " << c.scroll);
        cam->startingDistance = c.from;
        w.input().SetAxis("Mouse ScrollWheel", c.scroll);
        w.Step(kDt);
        EXPECT_FLOAT_EQ(cam->startingDistance, c.to);
    }
}

TEST_F(Orbit, ManualRotationTurnsByTheStrongerMouseAxisOnlyWhileFire3IsHeld) {
    const float step = 70 * kDt;  // camRotationSpeed x frame time
    struct Case {
        const char* what;
        bool fire3;
        float h, v;
        float pitchFrom;
        float yawChange, pitchTo;
    } cases[] = {
        {"tie", true, 0.5f, 0.5f, 45, 0, 45},
        {"negative tie", true, -0.5f, 0.5f, 45, 0, 45},
        {"no movement", true, 0, 0, 45, 0, 45},
        {"button not held", false, 1, 0, 45, 0, 45},
        {"right", true, 0.7f, -0.2f, 45, step, 45},
        {"left", true, -0.7f, 0.2f, 45, -step, 45},
        {"down wins over a smaller x", true, 0.5f, -0.6f, 45, 0, 45 - step},
        {"down stops at 0", true, 0.5f, -0.6f, 1, 0, 0},
        {"up", true, 0.1f, 0.8f, 45, 0, 45 + step},
        {"up stops at 90", true, 0, 0.8f, 89.5f, 0, 90},
    };
    w.Step(kDt);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cam->camXAngle = c.pitchFrom;
        const float yawFrom = Yaw();
        w.input().SetButton("Fire3", c.fire3);
        w.input().SetAxis("Mouse X", c.h);
        w.input().SetAxis("Mouse Y", c.v);
        w.Step(kDt);
        EXPECT_FLOAT_EQ(cam->camXAngle, c.pitchTo);
        if (c.pitchTo < 90) {  // straight down, the yaw cannot be read back
            EXPECT_NEAR(Mathf::DeltaAngle(yawFrom, Yaw()), c.yawChange, 1e-3f);
        }
        // The camera stays on its orbit round the target.
        ExpectNear(cam->transform().position(),
                   -(cam->transform().forward() * cam->startingDistance) + Vector3(0, 1, 0));
    }
}

TEST_F(Orbit, WithoutTargetItWarnsOnceOnStartAndStaysPut) {
    cam->target = nullptr;
    cam->transform().SetPosition({1, 2, 3});
    for (int i = 0; i < 5; ++i) w.Step(kDt);
    EXPECT_EQ(warnings, std::vector<std::string>{"No taget added, please add target Game object "});
    ExpectNear(cam->transform().position(), {1, 2, 3});
}

TEST_F(Orbit, FadesTheListedBlockerAndGivesItsColourBackWithFullAlpha) {
    FadeLayer8();
    GameObject* wall = Box("Wall", {0, 0, -5}, 8, {0.2f, 0.4f, 0.6f, 0.5f});
    w.Step(kDt);
    EXPECT_EQ(ColorOf(wall), Color(0.2f, 0.4f, 0.6f, 0.3f));
    w.Step(kDt);  // still blocking: still faded, from its own colour
    EXPECT_EQ(ColorOf(wall), Color(0.2f, 0.4f, 0.6f, 0.3f));

    // An unlisted layer counts as no blocker: the colour comes back, alpha 1 (not the old 0.5).
    cam->layersToTransparent = {9};
    w.Step(kDt);
    EXPECT_EQ(ColorOf(wall), Color(0.2f, 0.4f, 0.6f, 1));

    // A wall whose layer the ray mask leaves out is never hit.
    cam->layersToTransparent = {8};
    cam->LayersToIgnore = 1 << 3;
    w.Step(kDt);
    EXPECT_EQ(ColorOf(wall), Color(0.2f, 0.4f, 0.6f, 1));
}

TEST_F(Orbit, FadesABlockerAndItsFirstChildButRemembersOnlyTheChild) {
    FadeLayer8();
    GameObject* wall = Box("Wall", {0, 0, -5}, 8, Colors::white);
    GameObject* skin = w.CreateGameObject("Skin", &wall->transform());
    skin->AddComponent<MeshRenderer>()->materials = {Material("Skin", Colors::red)};
    w.Step(kDt);
    EXPECT_EQ(ColorOf(wall).a, 0.3f);
    EXPECT_EQ(ColorOf(skin).a, 0.3f);
    wall->transform().SetPosition({20, 0, -5});  // out of the way
    w.Step(kDt);
    EXPECT_EQ(ColorOf(skin), Colors::red);
    EXPECT_EQ(ColorOf(wall).a, 0.3f);
}

namespace {

// A first-person camera at the origin looking along +z.
struct FirstPerson : ::testing::Test {
    World w;
    FPSCamManager* cam = nullptr;
    void SetUp() override { cam = w.CreateGameObject("FPSCamera")->AddComponent<FPSCamManager>(); }
    GameObject* Blocker(const char* name, float z, int layer, bool rendered) {
        GameObject* go = w.CreateGameObject(name);
        go->transform().SetPosition({0, 0, z});
        go->layer = layer;
        go->AddComponent<BoxCollider>()->size = {2, 2, 0.5f};
        if (rendered) go->AddComponent<MeshRenderer>();
        return go;
    }
};

}  // namespace

TEST_F(FirstPerson, HidesTheBlockerWithinRangeAndGivesItsLayerBack) {
    GameObject* crate = Blocker("Crate", 5, 5, true);
    for (int i = 0; i < 3; ++i) {
        // A hidden object is still in the ray's layers: it is shown and hidden again every
        // frame, and its own layer is never lost.
        w.Step(kDt);
        EXPECT_EQ(crate->layer, 1);
        EXPECT_EQ(cam->LastHiddenObject.get(), crate);
        EXPECT_EQ(cam->OrigLayer, 5);
    }
    crate->transform().SetPosition({0, 0, 12});  // beyond the 10 units of the ray
    w.Step(kDt);
    EXPECT_EQ(crate->layer, 5);
    EXPECT_FALSE(cam->LastHiddenObject);
    EXPECT_EQ(cam->OrigLayer, 0);
}

TEST_F(FirstPerson, HidesTheFirstRenderedChildOfABareColliderAndNeverThePlayer) {
    GameObject* wall = Blocker("Wall", 5, 0, false);
    GameObject* model = w.CreateGameObject("Model", &wall->transform());
    model->layer = 4;
    model->AddComponent<MeshRenderer>();
    w.Step(kDt);
    EXPECT_EQ(model->layer, 1);
    EXPECT_EQ(wall->layer, 0);

    // The player's own collider in front hides nothing and gives the model its layer back.
    GameObject* player = Blocker("Player", 2, 0, true);
    player->tag = "Player";
    w.Step(kDt);
    EXPECT_EQ(model->layer, 4);
    EXPECT_EQ(player->layer, 0);
    EXPECT_FALSE(cam->LastHiddenObject);

    // A collider with no renderer anywhere is left alone.
    w.Destroy(player);
    w.Destroy(wall);
    GameObject* bare = Blocker("Bare", 5, 6, false);
    w.Step(kDt);
    w.Step(kDt);
    EXPECT_EQ(bare->layer, 6);
    EXPECT_FALSE(cam->LastHiddenObject);
}

TEST(CamSmoothFollowTest, ClosesTheGapFasterTheFartherBehindAndTurnsWithTheTarget) {
    World w;
    GameObject* target = w.CreateGameObject("Target");
    target->transform().SetEulerAngles({0, 90, 0});  // facing +x: the offset points to -x
    GameObject* go = w.CreateGameObject("Camera");
    auto* follow = go->AddComponent<CamSmoothFollow>();
    follow->target = target;
    follow->distance = 5;
    follow->maxDriftRange = 5;
    follow->angleX = 0;
    follow->angleY = 0;
    struct Case {
        float from;   // camera x; its point is at x = -5
        float moved;  // the fraction gap / 5 x 0.02 of the gap
    } cases[] = {{-10, 5 * 0.02f}, {-7.5f, 2.5f * 0.5f * 0.02f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        go->transform().SetPosition({c.from, 0, 0});
        w.Step(kDt);
        ExpectNear(go->transform().position(), {c.from + c.moved, 0, 0}, 1e-5f);
        ExpectNear(go->transform().forward(), {1, 0, 0});  // looking at the target
    }

    // Pitched up by 30 degrees in the target's frame: the point rises behind it.
    follow->angleX = 30;
    follow->maxDriftRange = 0.001f;  // a tiny drift range catches up at once
    w.Step(kDt);
    ExpectNear(go->transform().position(), {-5 * 0.8660254f, 2.5f, 0}, 1e-4f);
}
