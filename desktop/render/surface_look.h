#pragma once
// How a renderer's materials read for drawing: the model's own colour and glow (its first
// material that is not an outline's), and whether an outline component has put its materials
// on it; those are not model surfaces, they ask for the outline shell in their colour.
#include "engine/core/math.h"

namespace hs {
class Renderer;
}

namespace hs::desktop {

struct SurfaceLook {
    Color color{1, 1, 1, 1};
    Vector3 emission{0, 0, 0};
    bool outlined = false;
    Color outlineColor{1, 1, 1, 1};
};

SurfaceLook LookOf(const Renderer& renderer);

}  // namespace hs::desktop
