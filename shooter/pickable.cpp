#include "shooter/pickable.h"

namespace hs {

HS_COMPONENT(Pickable) {
    t.field("PickEffect", &Pickable::PickEffect);
    t.field("UsedEffect", &Pickable::UsedEffect);
    t.op("AfterPickEffect", &Pickable::AfterPickEffect);
}

// The flight to the gun is played by the player soldier that collects the pickable.
void Pickable::PickablePickAnimation(Transform*) {}

void Pickable::AfterPickEffect() {}

}  // namespace hs
