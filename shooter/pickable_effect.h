#pragma once
// A pickable's look and arming: it pulses with light in its own colour from its first frame
// for as long as it stays active, and becomes touchable (its box collider, which the template
// carries switched off) 2 seconds after it starts, so one dropped under the player's feet is
// not collected at once.
#include "engine/engine.h"

namespace hs {

class PickableEffect : public Component {
  public:
    void Start() override;
    // Waits 2 s, then switches on the box collider of the pickable.
    Routine EnablePickable();

  private:
    // The emission colour of every material of the pickable's renderer rises to twice its main
    // colour and falls back to dark, step by step, while `g` stays active.
    Routine HighlightPickable(GameObject* g);
};

}  // namespace hs
