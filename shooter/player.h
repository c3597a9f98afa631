#pragma once
// The third-person player soldier. So far only what the match reads: the scene's soldier
// (Instance, set on creation) and whether it has died. Aiming, firing, contacts, allies,
// damage and victory are still to come, with the combatant contract.
#include "engine/engine.h"

namespace hs {

class Player : public Component {
  public:
    static inline Ref<Player> Instance;

    void Awake() override;
    // True from the soldier's death on; never false again.
    bool IsDead() const { return isDead_; }

  private:
    bool isDead_ = false;
};

}  // namespace hs
