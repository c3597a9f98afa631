#pragma once
// Finding objects and components by the names level designers write: object paths
// ("Canvas/StartButton") and component type names ("GameManager").
#include <string_view>

#include "engine/core/codec.h"

namespace hs {
class World;
class GameObject;
class Component;
}  // namespace hs

namespace hs::cli {

// The object at "Root/Child/Grandchild", active or not; objects marked for destruction are gone.
// With duplicate names, the first object in scene order whose subtree holds the path wins.
GameObject* FindObjectByPath(const World& world, std::string_view path);

// The first component of the registered type `typeName` on `go` (enabled or not).
Component* FindComponentOn(const GameObject& go, std::string_view typeName);

// The first component of type `typeName` on an object that is active in the hierarchy.
Component* FindFirstActiveComponent(const World& world, std::string_view typeName);

// Float fields dump as doubles of float values (0.30000001192092896); this writes each such
// number with the fewest digits that read back as the same float (0.3), recursively.
// Numbers that are not float values are left as they are.
void TidyFloats(Json& j);

// Rounds to 6 decimals (trace times), with no negative zero.
double Round6(double v);

}  // namespace hs::cli
