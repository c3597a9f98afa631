#pragma once
// Draws the scene's UI over the 3D view with Dear ImGui's draw lists: labels, images and fill
// images, panels, buttons with their labels, and the joystick's base and knob. Sizes come from
// the reference resolution scaled to the window (see UiLayout).
struct ImDrawList;
struct ImFont;

namespace hs::desktop {

class UiLayout;
class PlayerInput;

class UiOverlay {
  public:
    // Adds the UI font to ImGui's font atlas (a system font when one is found, else ImGui's
    // own). Call once after ImGui's context exists and before its first frame.
    void LoadFonts();

    void Draw(const UiLayout& layout, const PlayerInput& input, ImDrawList& draw) const;

  private:
    ImFont* FontFor(float pixels) const;

    // Two sizes of one face: small labels stay crisp and large titles do not blur.
    ImFont* small_ = nullptr;
    ImFont* large_ = nullptr;
};

}  // namespace hs::desktop
