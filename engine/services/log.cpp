/*
 * Names log levels and passes each written line to the sinks in their stored order.
 */
#include "engine/services/log.h"

namespace hs {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    // Copied once, before the loop, for all sinks.
    std::string line(text);
    for (auto& s : sinks_) s(level, line);
}

}  // namespace hs
