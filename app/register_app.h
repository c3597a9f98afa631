#pragma once
// The app's own types (the services both games start with), and everything the games layer
// has: the engine, the app, the race and the squad shooter.
namespace hs {

// Registers the app's components; a second call changes nothing.
void RegisterAppTypes();

// Registers the engine's, the app's, the race's and the shooter's types and autopilots; a
// second call changes nothing.
void RegisterGameTypes();

}  // namespace hs
