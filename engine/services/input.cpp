/*
 * Keeps each button as a set of bits and answers queries from them. Press turns held or released
 * input into changes of state, and EndFrame clears the change bits, so a frame's queries must come
 * before it.
 */
#include "engine/services/input.h"

namespace hs {

namespace {
constexpr int kHeld = 1, kDown = 2, kUp = 4;
// Repeating the same input changes nothing. A press and release within one frame goes 0, 3, 6, so
// both down and up are reported.
void Press(int& state, bool held) {
    bool was = state & kHeld;
    if (held && !was) state |= kHeld | kDown;
    if (!held && was) state = (state & ~kHeld) | kUp;
}
}  // namespace

float Input::GetAxis(std::string_view name) const {
    if (name == "Horizontal" || name == "Vertical") {
        auto it = axes_.find(name);
        float v = it == axes_.end() ? 0.0f : it->second;
        // A non-zero axis wins over the joystick; an axis at zero or never set gives way to it.
        return v != 0.0f ? v : (name == "Horizontal" ? joystick_.x : joystick_.y);
    }
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}
bool Input::GetButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && (it->second & kHeld);
}
bool Input::GetButtonDown(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && (it->second & kDown);
}
bool Input::GetButtonUp(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && (it->second & kUp);
}
bool Input::GetMouseButton(int b) const {
    return b >= 0 && b < 3 && (mouse_[b] & kHeld);
}
bool Input::GetMouseButtonDown(int b) const {
    return b >= 0 && b < 3 && (mouse_[b] & kDown);
}
bool Input::GetMouseButtonUp(int b) const {
    return b >= 0 && b < 3 && (mouse_[b] & kUp);
}

void Input::SetButton(const std::string& name, bool held) {
    Press(buttons_[name], held);
}
void Input::SetMouseButton(int b, bool held) {
    if (b >= 0 && b < 3) Press(mouse_[b], held);
}

void Input::EndFrame() {
    // Keeps the held bit alone: 3 becomes 1, and 6 becomes 0.
    for (auto& [name, s] : buttons_) s &= kHeld;
    for (int& m : mouse_) m &= kHeld;
}

}  // namespace hs
