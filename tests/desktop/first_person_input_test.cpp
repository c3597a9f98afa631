// The window's hands on a first-person scene, without a window: the player's input (mouse and
// fingers) goes through PlayerInput and the UI layout into the world, frame by frame as the
// window runs them, on the scene of tests/data/desktop/first_person (the soldier at the origin
// facing +z, the joystick at the bottom centre).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "desktop/player_input.h"
#include "desktop/ui_layout.h"
#include "engine/core/world.h"
#include "engine/scene/asset_library.h"
#include "shooter/fps_player.h"

using namespace hs;
using desktop::PlayerInput;
using desktop::UiItem;
using desktop::UiLayout;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr long long kThumb = 7, kOtherThumb = 8;  // finger ids

struct FirstPersonInput : ::testing::Test {
    World w;
    std::shared_ptr<AssetLibrary> lib;
    PlayerInput input;
    UiLayout layout;

    void Open(const std::string& assets) {
        lib = AssetLibrary::Open(std::string(HS_TEST_DATA) + "/desktop/" + assets);
        ASSERT_TRUE(lib);
        w.SetSceneSource(lib);
        w.LoadSceneNow(0);
        w.Step(1.0f / 60);
    }
    void SetUp() override { Open("first_person"); }

    // One frame as the window runs it: the events of the frame (`events`, seeing the layout as
    // it stands), the frame's input written, then the step.
    void Frame(const std::function<void()>& events = {}) {
        input.BeginFrame(w);
        layout.Gather(w, kWidth, kHeight);
        if (events) events();
        input.Apply(w, kHeight);
        w.Step(1.0f / 60);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    const UiItem* FireButton() const {
        for (const UiItem& item : layout.items())
            if (item.kind == UiItem::Kind::FireButton) return &item;
        return nullptr;
    }
    Vector2 FireCentre() {
        layout.Gather(w, kWidth, kHeight);
        const UiItem* fire = FireButton();
        EXPECT_TRUE(fire) << "no fire button";
        return fire ? fire->rect.centre() : Vector2(0, 0);
    }
    void Down(long long finger, Vector2 at) { input.PointerDown(layout, finger, at); }
    void Up(long long finger, Vector2 at) { input.PointerUp(layout, finger, at); }
    void Right(bool held) { input.MouseButton(w, 1, held); }

    int Shots() const {
        int n = 0;
        for (const auto& go : w.objects()) n += go->name == "Shot" && !go->isMarkedForDestroy();
        return n;
    }
    Vector3 SoldierAt() { return w.Find("Soldier")->transform().position(); }
};

}  // namespace

// Every frame that either fire button is held fires one shot; a press that goes down and up
// between two frames still fires one, and two hands on the two buttons fire as one.
TEST_F(FirstPersonInput, EachHeldFrameOfEitherFireButtonFiresAShotAndATapFiresOne) {
    const Vector2 fire = FireCentre();
    struct Case {
        const char* what;
        std::function<void(FirstPersonInput&)> play;
        int shots;
    };
    const Case cases[] = {
        {"right button tapped between two frames",
         [](FirstPersonInput& t) {
             t.Frame([&] {
                 t.Right(true);
                 t.Right(false);
             });
             t.Frames(5);
         },
         1},
        {"right button held for 6 frames",
         [](FirstPersonInput& t) {
             t.Frame([&] { t.Right(true); });
             t.Frames(5);
             t.Frame([&] { t.Right(false); });
             t.Frames(3);
         },
         6},
        {"fire button tapped",
         [fire](FirstPersonInput& t) {
             t.Frame([&] {
                 t.Down(kThumb, fire);
                 t.Up(kThumb, fire);
             });
             t.Frames(5);
         },
         1},
        {"fire button held for 6 frames, let go away from it",
         [fire](FirstPersonInput& t) {
             t.Frame([&] { t.Down(kThumb, fire); });
             t.Frames(5);
             t.Frame([&] { t.Up(kThumb, {100, 100}); });
             t.Frames(3);
         },
         6},
        {"right button, then the fire button, then the right button let go: 8 frames held",
         [fire](FirstPersonInput& t) {
             t.Frame([&] { t.Right(true); });
             t.Frame([&] { t.Down(kThumb, fire); });
             t.Frames(2);
             t.Frame([&] { t.Right(false); });  // the thumb still holds it
             t.Frames(3);
             t.Frame([&] { t.Up(kThumb, fire); });
             t.Frames(3);
         },
         8},
        {"fire button held when the window loses the focus",
         [fire](FirstPersonInput& t) {
             t.Frame([&] { t.Down(kThumb, fire); });
             t.Frame([&] { t.input.ReleaseAll(t.w); });
             t.Frames(3);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Open("first_person");
        c.play(*this);
        EXPECT_EQ(Shots(), c.shots);
        EXPECT_FALSE(w.input().GetMouseButton(1)) << "the fire button is still held";
    }
}

// One thumb walks with the joystick while the other fires; a press on the fire button never
// steers, even in the lower third of the window.
TEST_F(FirstPersonInput, OneThumbWalksWhileTheOtherFires) {
    const Vector2 fire = FireCentre();
    ASSERT_GT(fire.y, kHeight * 2.0f / 3);
    Frame([&] { Down(kThumb, fire); });
    Frame([&] { input.PointerMove(kThumb, fire + Vector2(0, -150)); });
    Frames(3);
    EXPECT_EQ(SoldierAt(), Vector3(0, 0, 0)) << "the fire button steered";
    EXPECT_EQ(Shots(), 5);

    const Vector2 stick = layout.Joystick()->rect.centre();
    Frame([&] { Down(kOtherThumb, stick); });
    Frame([&] { input.PointerMove(kOtherThumb, stick + Vector2(0, -150)); });
    Frames(29);
    EXPECT_GT(SoldierAt().z, 2.0f) << "the joystick did not walk the soldier forward";
    EXPECT_EQ(Shots(), 36);
    Frame([&] {
        Up(kThumb, fire);
        Up(kOtherThumb, stick);
    });
    Frames(2);
    EXPECT_EQ(Shots(), 36);
}

// The fire button belongs to the first-person soldier: it is there while one lives, never in a
// third-person scene, and the match's panels lie over it.
TEST_F(FirstPersonInput, TheFireButtonShowsWhileAFirstPersonSoldierLives) {
    Frame();
    ASSERT_TRUE(FireButton());
    EXPECT_EQ(layout.items().front().kind, UiItem::Kind::FireButton) << "not under the scene's UI";

    FPSPlayer* soldier = FPSPlayer::Instance.get();
    ASSERT_TRUE(soldier);
    while (!soldier->IsDead()) soldier->TakeHit(nullptr);
    Frame();
    EXPECT_FALSE(FireButton()) << "shown for a dead soldier";

    Open("shooter_look");
    Frame();
    EXPECT_FALSE(FireButton()) << "shown in a third-person scene";
}
