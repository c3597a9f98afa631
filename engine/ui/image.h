#pragma once
// An image; a fill image (a health bar) shows the part `fillAmount` of it, along
// `fillMethod`. Game code may store any fill; the drawn part is clamped to 0..1.
#include <array>

#include "engine/core/enum_names.h"
#include "engine/ui/ui_element.h"

namespace hs {

struct FillMethodNames {
    static constexpr const char* kWhat = "fill method";
    static constexpr std::array<const char*, 3> kNames{"horizontal", "vertical", "radial"};
    static constexpr bool kAllowEmpty = false;
};

class Image : public UIElement {
  public:
    Color color = Colors::white;
    float fillAmount = 1;  // kept as set
    bool filled = false;   // a fill image; otherwise drawn whole
    NamedChoice<FillMethodNames> fillMethod{"horizontal"};

    // The part drawn: fillAmount clamped to 0..1 for a fill image, 1 otherwise.
    float drawnFill() const;
};

}  // namespace hs
