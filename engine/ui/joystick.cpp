/*
 * Turns the input's raw joystick reading into a direction no longer than 1.
 */
#include "engine/ui/joystick.h"

#include <cmath>

#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs {

Vector2 Joystick::Direction() const {
    if (!isActiveAndEnabled() || isMarkedForDestroy()) return Vector2(0, 0);
    const Vector2 d = world().input().joystick();
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (!(length > deadZone) || !(length > 0)) return Vector2(0, 0);  // NaN counts as none
    // Only overlong readings are scaled: (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3,
    // 0) keeps its partial deflection.
    return length > 1 ? d / length : d;
}

HS_COMPONENT(Joystick) {
    t.inherit<UIElement>();
    t.field("handleRange", &Joystick::handleRange);
    t.field("deadZone", &Joystick::deadZone);
}

}  // namespace hs
