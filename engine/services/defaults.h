#pragma once
// The services a new world starts with: preferences in memory, analytics and the
// social network as local stand-ins that log what they do, haptics to the log.
namespace hs {
class World;
void InstallDefaultServices(World& world);
}  // namespace hs
