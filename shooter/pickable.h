#pragma once
// A reward left where an enemy fell. The player soldier collects it by touching it (it is
// tagged "Pickable"); this component only carries the two effect templates level designers
// attach to it and two hooks that are still empty.
#include "engine/engine.h"

namespace hs {

class Pickable : public Component {
  public:
    Template PickEffect;
    Template UsedEffect;

    void PickablePickAnimation(Transform* target);
    void AfterPickEffect();
};

}  // namespace hs
