/*
 * Registers the label's fields for reflection, on top of those UIElement registers.
 */
#include "engine/ui/text.h"

#include "engine/core/reflection.h"

namespace hs {

HS_COMPONENT(Text) {
    t.inherit<UIElement>();
    t.field("text", &Text::text);
    t.field("color", &Text::color);
    t.field("fontSize", &Text::fontSize);
    t.field("alignment", &Text::alignment);
}

}  // namespace hs
