/*
 * Exposes switching the component's own object on and off as named operations, which a button
 * binding can call.
 */
#include "engine/ui/active_toggle.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace hs {

HS_COMPONENT(ActiveToggle) {
    t.op("Show", &ActiveToggle::Show);
    t.op("Hide", &ActiveToggle::Hide);
}

void ActiveToggle::Show() {
    gameObject().SetActive(true);
}

void ActiveToggle::Hide() {
    gameObject().SetActive(false);
}

}  // namespace hs
