#pragma once
// Where the scene's UI elements land in the window. Each canvas's portrait reference frame
// (1080 x 1920, y up) is scaled to fit the window and centred; an image the size of the whole
// frame (a panel's backdrop) fills the whole window; an element that follows a scene object is
// placed where the main camera shows that object and left out while it does not.
// The layout is gathered afresh whenever it is needed (before a frame for the pointer, while
// drawing for the picture), so the element pointers it holds never outlive that moment.
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/math.h"

namespace hs {
class World;
class UIElement;
}  // namespace hs

namespace hs::desktop {

// Window pixels, x right and y down from the top-left corner.
struct ScreenRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    Vector2 centre() const { return {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}; }
    bool Contains(Vector2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// How a canvas's reference frame maps onto the window.
struct CanvasFit {
    float scale = 1;       // window pixels per reference pixel
    Vector2 origin{0, 0};  // window position of the reference frame's top-left corner
    float referenceHeight = 1920;

    static CanvasFit Of(Vector2 reference, int width, int height);
    // A reference point (y up from the bottom left) in window pixels.
    Vector2 ToWindow(Vector2 reference) const;
};

struct UiItem {
    // FireButton: the window's own fire button of a first-person scene (no scene element).
    enum class Kind { Text, Image, Button, Joystick, FireButton };
    Kind kind = Kind::Text;
    UIElement* element = nullptr;  // null for the fire button
    ScreenRect rect;
    float scale = 1;  // window pixels per reference pixel of its canvas
    int sortingOrder = 0;
    int sceneOrder = 0;  // place in the world's component order
};

class UiLayout {
  public:
    UiLayout();

    // The fire button's place in the default reference frame (1080 x 1920, y up): the lower
    // right, beside the joystick, where a right thumb rests on a phone.
    static constexpr float kFireButtonX = 900, kFireButtonY = 330, kFireButtonSize = 260;
    static constexpr const char* kFireButtonLabel = "Fire";

    // Every shown element of `world` for a window of width x height, in drawing order (later
    // items are drawn on top). While the scene has a living first-person soldier the window
    // adds its fire button first, under the scene's own UI, so a panel over it takes presses.
    void Gather(World& world, int width, int height);
    const std::vector<UiItem>& items() const { return items_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The topmost item under `p` that takes a press: a button, the fire button, or an image (a
    // panel swallows the press; an image that follows a scene object does not). Null when the
    // press falls on the scene.
    const UiItem* HitTest(Vector2 p) const;
    // The first shown joystick, or null.
    const UiItem* Joystick() const;

    // Every item as JSON, for people writing pointer scripts: {"width", "height", "elements":
    // [{"path", "type", "rect": [x0, y0, x1, y1], "text" or "label", "follows"}]}. The fire
    // button is listed with path and type "FireButton".
    Json Describe() const;

  private:
    std::vector<UiItem> items_;
    int width_ = 0, height_ = 0;
};

}  // namespace hs::desktop
