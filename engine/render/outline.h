#pragma once
// Outlines a character: while enabled, every mesh renderer on its object and children carries
// two extra materials, "OutlineMask (Instance)" and "OutlineFill (Instance)", coloured
// OutlineColor; they are removed again when the outline is switched off. Game code that
// wants a model's own materials drops those whose lower-case name contains "outline".
// Line and trail renderers are not model surfaces and are left alone.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace hs {

class Renderer;

class Outline : public Component {
  public:
    static constexpr const char* kMaskMaterial = "OutlineMask (Instance)";
    static constexpr const char* kFillMaterial = "OutlineFill (Instance)";

    Color OutlineColor = Colors::white;
    float OutlineWidth = 2;
    // 0 outline all, 1 visible parts, 2 hidden parts, 3 outline and silhouette, 4 silhouette only
    int OutlineMode = 0;

    void OnEnable() override;
    void OnDisable() override;

  private:
    std::vector<Ref<Renderer>> outlined_;  // the renderers that got the materials
};

}  // namespace hs
