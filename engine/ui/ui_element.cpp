/*
 * Places an element's centre on its canvas and registers the layout fields.
 */
#include "engine/ui/ui_element.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace hs {

// Though pure virtual, the destructor needs this body, because derived destructors call it.
UIElement::~UIElement() = default;

Vector2 UIElement::ReferenceCentre() const {
    const Canvas* c = canvas();
    const Vector2 reference = c ? Vector2(c->referenceWidth, c->referenceHeight)
                                : Vector2(Canvas::kDefaultWidth, Canvas::kDefaultHeight);
    // The product is taken per axis: on 1080 x 1920, anchor (0.5, 0.5) with position (0, 100)
    // gives (540, 1060).
    return anchor * reference + position;
}

HS_COMPONENT(Canvas) {
    t.field("referenceWidth", &Canvas::referenceWidth);
    t.field("referenceHeight", &Canvas::referenceHeight);
    t.field("sortingOrder", &Canvas::sortingOrder);
}

HS_COMPONENT(UIElement) {
    t.field("anchor", &UIElement::anchor);
    t.field("position", &UIElement::position);
    t.field("size", &UIElement::size);
    t.field("follow", &UIElement::follow);
}

}  // namespace hs
