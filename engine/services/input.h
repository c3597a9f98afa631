#pragma once
// Named axes, buttons, mouse buttons and the on-screen joystick's direction, fed by the
// runner's input script (headless) or the window.
#include <map>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace hs {

class Input {
  public:
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    bool GetButtonUp(std::string_view name) const;
    bool GetMouseButton(int button) const;
    bool GetMouseButtonDown(int button) const;
    bool GetMouseButtonUp(int button) const;
    Vector2 joystick() const { return joystick_; }
    Vector3 mousePosition() const { return mousePosition_; }

    void SetAxis(const std::string& name, float value) { axes_[name] = value; }
    void SetButton(const std::string& name, bool held);
    void SetMouseButton(int button, bool held);
    void SetJoystick(Vector2 direction) { joystick_ = direction; }
    void SetMousePosition(Vector3 p) { mousePosition_ = p; }
    // Called by the world once a frame is over: "down" and "up" last one frame.
    void EndFrame();

  private:
    // Transparent comparators: reading an axis by a literal name allocates nothing.
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, int, std::less<>> buttons_;  // bit 0 held, bit 1 went down, bit 2 went up
    int mouse_[3] = {0, 0, 0};
    Vector2 joystick_{0, 0};
    Vector3 mousePosition_{0, 0, 0};
};

}  // namespace hs
