#include "shooter/pickable_effect.h"

#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace hs {

HS_COMPONENT(PickableEffect) {}

namespace {

constexpr float kArmingDelay = 2;
constexpr float kPeak = 2;  // emission at the top of a pulse, in multiples of the main colour
constexpr float kStep = 0.1f;
constexpr float kStepWait = 0.01f;
constexpr const char* kEmission = "_EmissionColor";

// Lights every material of `r` at `intensity` times its own main colour.
void Light(Renderer& r, float intensity) {
    for (Material& m : r.materials) m.SetColor(kEmission, m.color * intensity);
}

}  // namespace

void PickableEffect::Start() {
    StartRoutine(HighlightPickable(&gameObject()));
    StartRoutine(EnablePickable());
}

Routine PickableEffect::EnablePickable() {
    co_await Wait(kArmingDelay);
    if (auto* box = GetComponent<BoxCollider>()) box->SetEnabled(true);
}

Routine PickableEffect::HighlightPickable(GameObject* g) {
    Ref<GameObject> pulsing = g;
    Ref<Renderer> look;
    for (const auto& c : gameObject().components())
        if (auto* r = dynamic_cast<Renderer*>(c.get()); r && !dynamic_cast<TrailRenderer*>(r)) {
            look = r;
            break;
        }
    float intensity = kStep;
    // The first rise starts from one step; every later one from the dark end of the fall.
    while (pulsing && pulsing->activeInHierarchy()) {
        while (intensity < kPeak) {
            if (look) Light(*look, intensity);
            intensity += kStep;
            co_await Wait(kStepWait);
        }
        while (intensity > 0) {
            if (look) Light(*look, intensity);
            intensity -= kStep;
            co_await Wait(kStepWait);
        }
    }
}

}  // namespace hs
