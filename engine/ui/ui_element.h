#pragma once
// Screen layout of UI elements. Elements live under an object with a Canvas; each is placed
// by an anchor on the screen (0..1 each way, 0.5, 0.5 the centre) plus a pixel offset in the
// canvas's reference resolution (1080 x 1920 portrait, y up), and has a size in those pixels.
// An element may instead follow a scene object (a label over a gate): the window then draws it
// where the main camera shows that object, offset by `position`, and hides it while the camera
// does not see the object. Headless runs keep the anchor layout either way.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace hs {

class Canvas : public Component {
  public:
    static constexpr float kDefaultWidth = 1080, kDefaultHeight = 1920;

    float referenceWidth = kDefaultWidth;
    float referenceHeight = kDefaultHeight;
    int sortingOrder = 0;  // higher canvases draw on top
};

class UIElement : public Component {
  public:
    ~UIElement() override = 0;  // only the concrete elements exist in scenes

    Vector2 anchor{0.5f, 0.5f};
    Vector2 position{0, 0};
    Vector2 size{200, 80};
    Ref<GameObject> follow;  // optional: draw over this object instead of at the anchor

    // The canvas this element is laid out on (its own object's or a parent's), if any.
    Canvas* canvas() const { return GetComponentInParent<Canvas>(); }
    // The element's centre in reference pixels from the canvas's bottom-left corner.
    Vector2 ReferenceCentre() const;
};

}  // namespace hs
