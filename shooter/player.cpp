/*
 * Awake makes the latest soldier the one Instance refers to.
 */
#include "shooter/player.h"

namespace hs {

HS_COMPONENT(Player) {}

void Player::Awake() {
    Instance = this;
}

}  // namespace hs
