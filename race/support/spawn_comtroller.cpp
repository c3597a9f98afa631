/*
 * Exposes one bindable operation that switches the component's own object on.
 */
#include "race/support/spawn_comtroller.h"

namespace hs {

void Spawn_Comtroller::ReSpawn() {
    gameObject().SetActive(true);
}

HS_COMPONENT(Spawn_Comtroller) {
    t.op("ReSpawn", &Spawn_Comtroller::ReSpawn);
}

}  // namespace hs
