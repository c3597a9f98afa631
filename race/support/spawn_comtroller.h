#pragma once
// Brings its own object back when told to: a scene binds `ReSpawn` to whatever should make
// the object reappear.
#include "engine/engine.h"

namespace hs {

class Spawn_Comtroller : public Component {
  public:
    void ReSpawn();  // activates this component's object
};

}  // namespace hs
