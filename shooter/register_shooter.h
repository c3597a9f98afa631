#pragma once
// The squad shooter's types: its components and its two autopilots.
namespace hs {

// Registers the shooter's components and autopilots; a second call changes nothing.
void RegisterShooterTypes();

}  // namespace hs
