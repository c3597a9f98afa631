#pragma once
// The example components and the playground's autopilot, for heelsquad_examples and the tests.
namespace hs {

// Registers the example components and the playground autopilot; a second call changes nothing.
void RegisterExampleTypes();

}  // namespace hs
