#pragma once
// The player's hands on the game: mouse, touch and keyboard turned into the engine's input and
// into UI presses.
//
// A pointer (the left mouse button, a finger, or a scripted click or drag) that goes down on a
// button presses it when it comes up over the same button, through Button::Press, so its bound
// operations run exactly as the runner's "press" action runs them. A pointer that goes down on
// the joystick, or anywhere in the lower third of the window while a joystick is shown, drags
// it: the knob's offset from where the pointer went down, divided by the joystick's radius and
// limited to length 1, is the joystick direction. WASD and the arrow keys give the same
// direction while no pointer drags. The mouse also feeds the axes "Mouse X", "Mouse Y" (pixels
// moved this frame x 0.1, y up) and "Mouse ScrollWheel", the button "Fire3" (middle button),
// the mouse buttons (0 left, 1 right, 2 middle) and the mouse position (pixels, y up).
//
// The right mouse button is also the first-person soldier's fire button, and so is the
// window's on-screen fire button (see UiLayout): a pointer held on it holds mouse button 1 as
// the right button does. Either one pressed and let go between two frames (a quick tap) still
// holds the button through one frame, so every tap fires a shot.
#include <string>

#include "desktop/ui_layout.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace hs {
class World;
class Button;
}  // namespace hs

namespace hs::desktop {

class PlayerInput {
  public:
    // Pointer ids: fingers use the platform's finger ids; these two are the others.
    static constexpr long long kMousePointer = -1;
    static constexpr long long kScriptPointer = -2;

    enum class Key { Up, Down, Left, Right };

    // Pointers, in window pixels (y down). `layout` is the UI as it stands now.
    void PointerDown(const UiLayout& layout, long long id, Vector2 p);
    void PointerMove(long long id, Vector2 p);
    void PointerUp(const UiLayout& layout, long long id, Vector2 p);

    // Before the frame's events: a tap shown in the last frame is let go now.
    void BeginFrame(World& world);

    void SetKey(Key key, bool held);
    void MouseButton(World& world, int button, bool held);  // 0 left, 1 right, 2 middle
    void MouseMotion(Vector2 delta, Vector2 position);
    void MouseWheel(float notches);
    // The window lost the player's attention: nothing the player held stays held.
    void ReleaseAll(World& world);

    // A scripted drag: down at `from` now, along the line to `to` over `seconds`, then up.
    void StartDrag(const UiLayout& layout, Vector2 from, Vector2 to, double seconds);
    // Moves a scripted drag on by `seconds`; `layout` is needed when it ends over a button.
    void AdvanceDrag(const UiLayout& layout, double seconds);
    bool scriptedDragActive() const { return drag_.active; }

    // Writes the frame's joystick direction, mouse axes and pointer position into the world's
    // input, then starts collecting the next frame's mouse movement. `height`: the window's
    // height. While the player leaves a value alone (no key, no drag, no mouse movement) it
    // is written once as released and then left to the input script or the autopilot.
    void Apply(World& world, int height);
    // Only what pointers change (the joystick direction, the fire button): after a scripted
    // pointer action within the frame.
    void ApplyPointers(World& world);

    // For drawing: the drag's base point in window pixels, while a pointer drags the joystick.
    bool dragging() const { return joystickPointer_ != kNone; }
    Vector2 dragBase() const { return joystickBase_; }
    // The button under a pointer that is down, or null.
    const Button* heldButton() const { return heldButton_.get(); }
    // A pointer holds the on-screen fire button.
    bool fireButtonHeld() const { return firePointer_ != kNone; }

  private:
    static constexpr long long kNone = -1000;
    bool Steering() const;
    Vector2 JoystickDirection() const;
    void ApplySteering(World& world);
    // Writes mouse button 1 when the fire state the window holds has changed.
    void ApplyFire(World& world);
    void FireDown();
    void FireUp();

    long long joystickPointer_ = kNone;
    Vector2 joystickBase_{0, 0}, joystickKnob_{0, 0};
    float joystickRadius_ = 1;

    long long buttonPointer_ = kNone;
    Ref<Button> heldButton_;

    bool keys_[4] = {false, false, false, false};
    bool steering_ = false;    // the joystick direction is the player's (a key or a drag)
    bool mouseMoved_ = false;  // the mouse axes are the player's
    bool mouse_[3] = {false, false, false};

    long long firePointer_ = kNone;  // the pointer on the fire button
    bool fireWentDown_ = false;      // the fire went down since the frame began
    bool fireTap_ = false;           // ...and came up again: it stays held through the frame
    bool fireTapShown_ = false;      // a tap was held through a frame: let go at the next
    bool fireWritten_ = false;       // mouse button 1 as the window last wrote it
    Vector2 mouseDelta_{0, 0}, mousePosition_{0, 0};
    float wheel_ = 0;

    struct ScriptedDrag {
        bool active = false;
        Vector2 from{0, 0}, to{0, 0};
        double seconds = 0, elapsed = 0;
    } drag_;
};

}  // namespace hs::desktop
