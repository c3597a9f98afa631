/*
 * Keeps the process-wide list of system factories, in first-added order and without duplicates.
 */
#include "engine/core/world_system.h"

#include <algorithm>

namespace hs {

namespace {
std::vector<SystemRegistry::Factory>& MutableFactories() {
    // Built on first use, so an Add during another source file's static initialisation finds it
    // ready.
    static std::vector<SystemRegistry::Factory> factories;
    return factories;
}
}  // namespace

void SystemRegistry::Add(Factory f) {
    std::vector<Factory>& factories = MutableFactories();
    if (std::find(factories.begin(), factories.end(), f) == factories.end()) factories.push_back(f);
}

const std::vector<SystemRegistry::Factory>& SystemRegistry::Factories() {
    return MutableFactories();
}

}  // namespace hs
