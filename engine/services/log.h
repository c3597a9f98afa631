#pragma once
// The debug log. Every line goes to each registered sink (the runner's trace, stderr, ...).
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hs {

enum class LogLevel { Info, Warning, Error };
const char* LogLevelName(LogLevel level);

class Log {
  public:
    using Sink = std::function<void(LogLevel, const std::string&)>;
    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);
    void AddSink(Sink sink) { sinks_.push_back(std::move(sink)); }

  private:
    std::vector<Sink> sinks_;
    std::string line_;  // the line being handed to the sinks
    bool writing_ = false;
};

}  // namespace hs
