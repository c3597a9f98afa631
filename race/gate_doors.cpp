/*
 * Opens one gate by setting an animator flag on each of its two doors.
 */
#include "race/gate_doors.h"

#include "engine/animation/animator.h"

namespace hs {

namespace {
void OpenDoor(const std::vector<Ref<GameObject>>& doors, int index, const char* parameter) {
    if (index < 0 || index >= static_cast<int>(doors.size()) || !doors[index]) return;
    if (auto* anim = doors[index]->GetComponent<Animator>()) anim->SetBool(parameter, true);
}
}  // namespace

void OpenGateDoors(const std::vector<Ref<GameObject>>& doors, int gate) {
    // Gate 3 gives (3 - 1) * 2 = 4, so elements 4 and 5 open.
    const int first = (gate - 1) * 2;
    OpenDoor(doors, first, "Gate2Open");
    OpenDoor(doors, first + 1, "GateOpen");
}

}  // namespace hs
