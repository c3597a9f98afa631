#include "engine/services/log.h"

#include "engine/core/enum_names.h"

namespace hs {

namespace {

constexpr EnumNames<LogLevel, 3> kLevelNames{{{
    {LogLevel::Info, "info"},
    {LogLevel::Warning, "warning"},
    {LogLevel::Error, "error"},
}}};

}  // namespace

const char* LogLevelName(LogLevel level) {
    return kLevelNames.NameOf(level, "info");
}

void Log::Write(LogLevel level, std::string_view text) {
    // The sinks take a string; one kept for the purpose reuses its room, so a line logged on
    // every frame costs no allocation. A sink that logs in turn gets a string of its own.
    if (writing_) {
        const std::string line(text);
        for (auto& s : sinks_) s(level, line);
        return;
    }
    struct Writing {
        bool& flag;
        ~Writing() { flag = false; }  // also when a sink throws
    } writing{writing_ = true};
    line_.assign(text);
    for (auto& s : sinks_) s(level, line_);
}

}  // namespace hs
