#pragma once
// A gate is a pair of doors in a racer's list of gate parts: elements 0 and 1 form gate 1,
// 2 and 3 gate 2, 4 and 5 gate 3. Opening a gate sets "Gate2Open" on its first door's
// animator and "GateOpen" on its second's; their poses swing them aside.
#include <vector>

#include "engine/engine.h"

namespace hs {

// Opens gate `gate` (1 to 3); doors that are missing or lack an animator are skipped.
void OpenGateDoors(const std::vector<Ref<GameObject>>& doors, int gate);

}  // namespace hs
