#pragma once
// The runner's own types: the title screen it opens without a build, and its autopilot.
namespace hs {

// Registers the title screen and its autopilot; a second call changes nothing.
void RegisterRunnerTypes();

}  // namespace hs
