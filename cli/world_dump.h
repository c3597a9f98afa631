#pragma once
// --dump: every object of the world with its transform and reflected fields, as one JSON
// document (described in docs/trace-format.md).
#include "cli/trace.h"
#include "engine/core/codec.h"

namespace hs {
class World;
class GameObject;
}  // namespace hs

namespace hs::cli {

// One object (without its children).
Json DumpObject(const GameObject& go);
// The whole world: the clock, the active scene and every object, parents before children.
Json DumpWorld(const World& world, const TraceClock& clock);

}  // namespace hs::cli
