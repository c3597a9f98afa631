#pragma once
// The race's types: its components and its autopilot.
namespace hs {

// Registers the race's components and autopilot; a second call changes nothing.
void RegisterRaceTypes();

}  // namespace hs
