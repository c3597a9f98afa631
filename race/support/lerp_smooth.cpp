#include "race/support/lerp_smooth.h"

namespace hs {

void LerpSmooth::Start() {
    // A destination set by scene logic that started first is kept, not overwritten.
    if (told_) return;
    startPosition = target = transform().position();
}

void LerpSmooth::SetDestination(Vector3 destination, float time) {
    told_ = true;
    t = 0;
    startPosition = transform().position();
    timeToReachTarget = time;
    target = destination;
}

void LerpSmooth::Update() {
    // A zero duration is an immediate arrival (and no 0 / 0 when time stands still).
    if (timeToReachTarget > 0)
        t += world().time.deltaTime / timeToReachTarget;
    else
        t = 1;
    transform().SetPosition(Vec::Lerp(startPosition, target, t));
}

HS_COMPONENT(LerpSmooth) {}

}  // namespace hs
