#pragma once
// The run's trace: one JSON object per line, keys in a fixed order (frame, t, rt, type, then
// the fields of the type). The format is documented in docs/trace-format.md; tests and tools
// read it, so keep it stable.
#include <cstdio>
#include <ostream>
#include <string>

#include "engine/core/codec.h"
#include "engine/services/haptics.h"
#include "engine/services/log.h"

namespace hs::cli {

// The clock a line is stamped with.
struct TraceClock {
    long long frame = 0;
    double t = 0;   // game time
    double rt = 0;  // unscaled simulated time since the run began
};

class TraceWriter {
  public:
    TraceWriter() = default;  // writes nothing
    explicit TraceWriter(std::ostream* out) : out_(out) {}
    bool enabled() const { return out_ != nullptr; }

    void Scene(const TraceClock& c, int index, const std::string& name);
    void Event(const TraceClock& c, const std::string& id);
    void LogLine(const TraceClock& c, LogLevel level, const std::string& text);
    void Haptic(const TraceClock& c, const HapticPattern& p);
    void Prefs(const TraceClock& c, const std::string& key, int value);
    void Watch(const TraceClock& c, const std::string& path, const Json& value);
    void Call(const TraceClock& c, const Json& action);
    void Error(const TraceClock& c, const std::string& text);
    // A shooter match ended: `result` is "victory" or "defeat", in build scene `index`.
    void Match(const TraceClock& c, const std::string& result, int index, const std::string& name);
    void Flush();

  private:
    Json Head(const TraceClock& c, const char* type) const;
    void Write(const Json& line);

    std::ostream* out_ = nullptr;
};

}  // namespace hs::cli
