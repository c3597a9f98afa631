#pragma once
// The engine's types: its components, and the world systems in the order they run.
namespace hs {

// Registers every engine component and world system; a second call changes nothing.
void RegisterEngineTypes();

}  // namespace hs
