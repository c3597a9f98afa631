#pragma once
// The first-person player soldier. So far only what the match reads: the scene's soldier
// (Instance, set on creation) and whether it has died. Firing, contacts, allies, damage and
// victory are still to come, with the combatant contract.
#include "engine/engine.h"

namespace hs {

class FPSPlayer : public Component {
  public:
    static inline Ref<FPSPlayer> Instance;

    void Awake() override;
    // True from the soldier's death on; never false again.
    bool IsDead() const { return isDead_; }

  private:
    bool isDead_ = false;
};

}  // namespace hs
