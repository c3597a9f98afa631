#pragma once
// The frame's light: the first active directional light of the scene, or a soft default
// from above so a scene without one is still readable.
#include "engine/core/math.h"

namespace hs {
class Light;
}

namespace hs::desktop {

struct Lighting {
    Vector3 direction{0, -1, 0};  // the way the light travels
    Vector3 color{1, 1, 1};
    Vector3 ambient{0, 0, 0};

    static Lighting From(const Light* light);
};

}  // namespace hs::desktop
