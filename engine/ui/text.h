#pragma once
// A text label (a gate's percentage, the camera readout).
#include <array>
#include <string>

#include "engine/core/enum_names.h"
#include "engine/ui/ui_element.h"

namespace hs {

struct TextAlignmentNames {
    static constexpr const char* kWhat = "text alignment";
    static constexpr std::array<const char*, 3> kNames{"center", "left", "right"};
    static constexpr bool kAllowEmpty = false;
};

class Text : public UIElement {
  public:
    std::string text;
    Color color = Colors::white;
    int fontSize = 36;
    NamedChoice<TextAlignmentNames> alignment{"center"};
};

}  // namespace hs
