/*
 * Records design events as JSON lines when a file is set and passes them to onEvent; the social
 * network finishes its start-up within Init.
 */
#include "engine/services/analytics.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/services/log.h"

namespace hs {

void LocalAnalytics::NewDesignEvent(const std::string& eventId) {
    if (!initialized_) {
        log_.Error("Analytics: design event \"" + eventId +
                   "\" dropped: the service is not initialized");
        return;
    }
    if (!sinkPath_.empty()) {
        std::ofstream out(sinkPath_, std::ios::app);
        if (out)
            out << nlohmann::ordered_json{{"type", "design"}, {"id", eventId}}.dump() << "\n";
        else
            log_.Error("Analytics: cannot write to " + sinkPath_);
    }
    if (onEvent) onEvent(eventId);
}

void LocalSocialNetwork::Init(std::function<void()> onInitialized,
                              std::function<void(bool)> onHideUnity) {
    // Set before the callback runs, so code called from there already sees the service as
    // initialized.
    initialized_ = true;
    onHide_ = std::move(onHideUnity);
    if (onInitialized) onInitialized();
}

}  // namespace hs
