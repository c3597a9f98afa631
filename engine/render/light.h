#pragma once
// A directional light shining along its object's forward.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace hs {

class Light : public Component {
  public:
    Color color = Colors::white;
    float intensity = 1;

    Vector3 direction() const;
};

}  // namespace hs
