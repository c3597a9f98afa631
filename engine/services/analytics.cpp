/*
 * Appends design events to a file, one JSON object per line, and passes each accepted event to a
 * listener; the social network part only notes that it was started and calls back.
 */
#include "engine/services/analytics.h"

#include <nlohmann/json.hpp>

#include "engine/core/checked_output.h"
#include "engine/services/log.h"

namespace hs {

LocalAnalytics::LocalAnalytics(Log& log, std::string sinkPath, std::string sinkName)
    : log_(log), sinkPath_(std::move(sinkPath)), sinkName_(std::move(sinkName)) {
    if (sinkName_.empty()) sinkName_ = sinkPath_;
}

// Defined here because the header only forward-declares CheckedOutput, and unique_ptr needs the
// full type to delete it.
LocalAnalytics::~LocalAnalytics() = default;

void LocalAnalytics::NewDesignEvent(const std::string& eventId) {
    if (!initialized_) {
        log_.Error("Analytics: design event \"" + eventId +
                   "\" dropped: the service is not initialized");
        return;
    }
    if (!sinkPath_.empty() && writeProblem_.empty()) {
        if (!sink_)
            sink_ = CheckedOutput::Open(sinkName_, sinkPath_, CheckedOutput::Mode::Append,
                                        &writeProblem_);
        // An event "start" becomes {"type":"design","id":"start"}. Bytes that are not valid UTF-8
        // are replaced, where the default handler would throw.
        if (sink_) {
            *sink_ << nlohmann::ordered_json{{"type", "design"}, {"id", eventId}}.dump(
                          -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                   << "\n";
            if (!sink_->Flush()) writeProblem_ = sink_->problem();
        }
    }
    if (onEvent) onEvent(eventId);
}

void LocalSocialNetwork::Init(std::function<void()> onInitialized,
                              std::function<void(bool)> onHideUnity) {
    // Set before the callback, so that code run by it already sees the service as initialized.
    initialized_ = true;
    onHide_ = std::move(onHideUnity);
    if (onInitialized) onInitialized();
}

}  // namespace hs
