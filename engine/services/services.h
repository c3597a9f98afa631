#pragma once
// The platform services a world reaches. Each has a real default; the runner
// and tests may put their own in before the first scene loads.
#include <memory>

#include "engine/services/analytics.h"
#include "engine/services/haptics.h"
#include "engine/services/input.h"
#include "engine/services/log.h"
#include "engine/services/preferences.h"
#include "engine/services/random.h"

namespace hs {

struct Services {
    std::shared_ptr<IPreferences> prefs;
    std::shared_ptr<IAnalytics> analytics;
    std::shared_ptr<ISocialNetwork> social;
    std::shared_ptr<IHaptics> haptics;
    Log log;
    Input input;
    Random random;
};

}  // namespace hs
