#include "desktop/render/lighting.h"

#include "engine/render/light.h"

namespace hs::desktop {

namespace {
// Enough fill that faces turned away from the light keep their colour.
constexpr Vector3 kAmbient{0.42f, 0.43f, 0.47f};
// The direct light's share, so a face lit head-on with the ambient term lands near full colour.
constexpr float kDirectShare = 0.7f;
}  // namespace

Lighting Lighting::From(const Light* light) {
    Lighting l;
    l.ambient = kAmbient;
    if (!light) {
        l.direction = Vec::Normalized(Vector3(-0.3f, -1.0f, 0.45f));
        l.color = Vector3(kDirectShare);
        return l;
    }
    l.direction = Vec::Normalized(light->direction());
    if (l.direction == vec3::zero) l.direction = vec3::down;
    l.color = Vector3(light->color) * (light->intensity * kDirectShare);
    return l;
}

}  // namespace hs::desktop
