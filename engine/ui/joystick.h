#pragma once
// The on-screen joystick: a 2D direction (x right, y up), each part within -1..1, fed by the
// platform's input (touch in the window, the input script headless). A switched-off
// joystick, or one on an inactive object, reports no direction.
#include "engine/ui/ui_element.h"

namespace hs {

class Joystick : public UIElement {
  public:
    float handleRange = 1;  // how far the drawn handle travels, in joystick radii
    float deadZone = 0;     // deflections up to this length count as none

    Vector2 Direction() const;
    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
};

}  // namespace hs
