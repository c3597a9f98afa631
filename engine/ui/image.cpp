/*
 * Registers the image's fields and works out how much of it to draw.
 */
#include "engine/ui/image.h"

#include "engine/core/reflection.h"

namespace hs {

// For a filled image, 1.7 draws as 1, 0.4 as 0.4 and -0.2 as 0.
float Image::drawnFill() const {
    if (!filled) return 1;
    if (!(fillAmount > 0)) return 0;  // NaN draws nothing
    return fillAmount < 1 ? fillAmount : 1;
}

HS_COMPONENT(Image) {
    t.inherit<UIElement>();
    t.field("color", &Image::color);
    t.field("fillAmount", &Image::fillAmount);
    t.field("filled", &Image::filled);
    t.field("fillMethod", &Image::fillMethod);
}

}  // namespace hs
