/*
 * Fills a world's service slots; the analytics service keeps a reference to the world's log, which
 * must outlive it.
 */
#include "engine/services/defaults.h"

#include "engine/core/world.h"

namespace hs {

void InstallDefaultServices(World& world) {
    Services& s = world.services;
    s.prefs = std::make_shared<MemoryPreferences>();
    s.analytics = std::make_shared<LocalAnalytics>(s.log);
    s.social = std::make_shared<LocalSocialNetwork>();
    s.haptics = std::make_shared<NullHaptics>();
}

}  // namespace hs
