/*
 * Gives a light its direction from the object's transform and exposes its settings to reflection.
 */
#include "engine/render/light.h"

#include "engine/core/reflection.h"
#include "engine/core/transform.h"

namespace hs {

Vector3 Light::direction() const {
    return transform().forward();
}

HS_COMPONENT(Light) {
    t.field("color", &Light::color);
    t.field("intensity", &Light::intensity);
}

}  // namespace hs
