#pragma once
// Copies of objects already in the world (World::Instantiate copies templates). A copy
// takes the whole tree as it stands now: names, tags, layers, active flags, local poses,
// and every component with the current values of its scene-editable fields. What is not
// a field (velocities, running routines, timers) starts fresh, as in a template copy.
#include "engine/core/world.h"

namespace hs {

// A copy of `original` and its children, placed at `position` and `rotation` in world
// space (under `parent` when given), awake on return and starting at the next frame.
// References to objects inside the copied tree point into the copy (found by path, the
// first name match winning as in scene files); references to anything else keep their
// target. Read-only fields (readouts such as an animator's values) keep their defaults.
// Returns nullptr with an error line when the copy cannot be built (a template field whose
// template the build cannot load).
GameObject* InstantiateCopyOf(World& world, const GameObject& original, const Vector3& position,
                              const Quaternion& rotation, Transform* parent = nullptr);

}  // namespace hs
