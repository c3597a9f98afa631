#pragma once
// Numbers as the game's labels show them: the shortest plain decimal form that reads back
// as the same value (46, 2.5, 0.1), never with an exponent.
#include <string>

namespace hs {

// Appends `v` to `out` (negative zero is written as 0). Allocates nothing once `out` has room.
void AppendNumber(std::string& out, float v);
std::string NumberText(float v);

}  // namespace hs
