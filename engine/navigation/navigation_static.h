#pragma once
// Marks level geometry for the navigation bake: the solid colliders of this
// object and its children become walkable surface (or blockers) of area `area`.
#include "engine/engine.h"

namespace hs {

class NavigationStatic : public Component {
  public:
    int area = 0;  // 0..15; agents and queries pick areas by bit (areas 0 and 3 = mask 9)
};

}  // namespace hs
