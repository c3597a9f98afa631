/*
 * Each soldier that awakens takes over Instance from an earlier one.
 */
#include "shooter/fps_player.h"

namespace hs {

HS_COMPONENT(FPSPlayer) {}

void FPSPlayer::Awake() {
    Instance = this;
}

}  // namespace hs
