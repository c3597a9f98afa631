#include "desktop/player_input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace hs::desktop {

namespace {

// Named once: a name longer than the short-string buffer would allocate on every frame.
const std::string kMouseX = "Mouse X";
const std::string kMouseY = "Mouse Y";
const std::string kScrollWheel = "Mouse ScrollWheel";
const std::string kFire3 = "Fire3";

// A desktop engine reports mouse movement as pixels x 0.1 and a wheel notch as 0.1.
constexpr float kMouseAxisScale = 0.1f;

Vector2 ClampLength(Vector2 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    return length > 1 ? v / length : v;
}

}  // namespace

void PlayerInput::PointerDown(const UiLayout& layout, long long id, Vector2 p) {
    if (const UiItem* hit = layout.HitTest(p)) {
        // A press on the UI never steers. Only one pointer holds a button at a time.
        if (hit->kind == UiItem::Kind::FireButton) {
            if (firePointer_ == kNone) {
                firePointer_ = id;
                FireDown();
            }
        } else if (hit->kind == UiItem::Kind::Button && buttonPointer_ == kNone) {
            buttonPointer_ = id;
            heldButton_ = static_cast<Button*>(hit->element);
        }
        return;
    }
    const UiItem* joystick = layout.Joystick();
    if (!joystick || joystickPointer_ != kNone) return;
    const bool onJoystick = joystick->rect.Contains(p);
    const bool lowerThird = p.y >= static_cast<float>(layout.height()) * (2.0f / 3.0f);
    if (!onJoystick && !lowerThird) return;
    joystickPointer_ = id;
    joystickBase_ = joystickKnob_ = p;
    joystickRadius_ =
        std::max(1.0f, std::min(joystick->rect.width(), joystick->rect.height()) * 0.5f);
}

void PlayerInput::PointerMove(long long id, Vector2 p) {
    if (id == joystickPointer_) joystickKnob_ = p;
}

void PlayerInput::PointerUp(const UiLayout& layout, long long id, Vector2 p) {
    if (id == joystickPointer_) {
        joystickPointer_ = kNone;
        joystickKnob_ = joystickBase_;
    }
    // The fire button lets go wherever the pointer comes up.
    if (id == firePointer_) {
        firePointer_ = kNone;
        FireUp();
    }
    if (id != buttonPointer_) return;
    buttonPointer_ = kNone;
    Button* button = heldButton_.get();
    heldButton_ = nullptr;
    // A press counts when the pointer comes up over the button it went down on.
    const UiItem* hit = layout.HitTest(p);
    if (button && hit && hit->element == button) button->Press();
}

void PlayerInput::SetKey(Key key, bool held) {
    keys_[static_cast<int>(key)] = held;
}

void PlayerInput::BeginFrame(World& world) {
    fireWentDown_ = false;
    if (!fireTapShown_) return;
    fireTap_ = fireTapShown_ = false;
    ApplyFire(world);
}

void PlayerInput::FireDown() {
    fireWentDown_ = true;
}

void PlayerInput::FireUp() {
    if (fireWentDown_) fireTap_ = true;
}

void PlayerInput::ApplyFire(World& world) {
    const bool held = mouse_[1] || firePointer_ != kNone || fireTap_;
    if (fireTap_) fireTapShown_ = true;
    if (held == fireWritten_) return;
    fireWritten_ = held;
    world.input().SetMouseButton(1, held);
}

void PlayerInput::MouseButton(World& world, int button, bool held) {
    if (button < 0 || button > 2) return;
    if (button == 1) {
        // The fire button: held while the right button or a pointer on the on-screen button
        // holds it, written at once.
        if (held == mouse_[1]) return;
        mouse_[1] = held;
        held ? FireDown() : FireUp();
        ApplyFire(world);
        return;
    }
    mouse_[button] = held;
    // At once, not at the end of the frame: a click that goes down and up within one frame
    // still shows as down and up.
    world.input().SetMouseButton(button, held);
    if (button == 2) world.input().SetButton(kFire3, held);
}

void PlayerInput::MouseMotion(Vector2 delta, Vector2 position) {
    mouseDelta_ += delta;
    mousePosition_ = position;
}

void PlayerInput::MouseWheel(float notches) {
    wheel_ += notches;
}

void PlayerInput::ReleaseAll(World& world) {
    for (bool& k : keys_) k = false;
    // A scripted drag is not the player's hand: it goes on.
    if (joystickPointer_ != kScriptPointer) joystickPointer_ = kNone;
    if (buttonPointer_ != kScriptPointer) {
        buttonPointer_ = kNone;
        heldButton_ = nullptr;
    }
    if (firePointer_ != kScriptPointer) firePointer_ = kNone;
    for (int b = 0; b < 3; ++b)
        if (mouse_[b]) MouseButton(world, b, false);
    ApplyFire(world);
}

void PlayerInput::StartDrag(const UiLayout& layout, Vector2 from, Vector2 to, double seconds) {
    if (drag_.active) PointerUp(layout, kScriptPointer, drag_.to);
    drag_ = {true, from, to, seconds, 0};
    PointerDown(layout, kScriptPointer, from);
}

void PlayerInput::AdvanceDrag(const UiLayout& layout, double seconds) {
    if (!drag_.active) return;
    drag_.elapsed += seconds;
    const double f = drag_.seconds > 0 ? std::min(1.0, drag_.elapsed / drag_.seconds) : 1.0;
    const Vector2 p = drag_.from + (drag_.to - drag_.from) * static_cast<float>(f);
    PointerMove(kScriptPointer, p);
    if (f >= 1.0) {
        drag_.active = false;
        PointerUp(layout, kScriptPointer, p);
    }
}

bool PlayerInput::Steering() const {
    return joystickPointer_ != kNone || keys_[0] || keys_[1] || keys_[2] || keys_[3];
}

Vector2 PlayerInput::JoystickDirection() const {
    if (joystickPointer_ != kNone) {
        const Vector2 offset = joystickKnob_ - joystickBase_;
        return ClampLength(Vector2(offset.x, -offset.y) / joystickRadius_);
    }
    const float x = (keys_[3] ? 1.0f : 0.0f) - (keys_[2] ? 1.0f : 0.0f);
    const float y = (keys_[0] ? 1.0f : 0.0f) - (keys_[1] ? 1.0f : 0.0f);
    return ClampLength(Vector2(x, y));
}

void PlayerInput::ApplySteering(World& world) {
    const bool steering = Steering();
    if (steering || steering_)
        world.input().SetJoystick(steering ? JoystickDirection() : Vector2(0, 0));
    steering_ = steering;
}

void PlayerInput::ApplyPointers(World& world) {
    ApplySteering(world);
    ApplyFire(world);
}

void PlayerInput::Apply(World& world, int height) {
    ApplyPointers(world);
    Input& in = world.input();

    const bool moved = mouseDelta_ != Vector2(0, 0) || wheel_ != 0;
    if (moved || mouseMoved_) {
        in.SetAxis(kMouseX, mouseDelta_.x * kMouseAxisScale);
        in.SetAxis(kMouseY, -mouseDelta_.y * kMouseAxisScale);
        in.SetAxis(kScrollWheel, wheel_ * kMouseAxisScale);
        in.SetMousePosition(
            Vector3(mousePosition_.x, static_cast<float>(height) - mousePosition_.y, 0));
    }
    mouseMoved_ = moved;
    mouseDelta_ = Vector2(0, 0);
    wheel_ = 0;
}

}  // namespace hs::desktop
