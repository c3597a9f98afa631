/*
 * Turns events of a run into JSON records, one per line, on a stream it does not own. Each record
 * method starts with the common fields from Head, adds its own and passes the object to Write. A
 * writer without a stream is silent: the record methods test for that before building any JSON,
 * and Write relies on it.
 */
#include "cli/trace.h"

#include "cli/object_paths.h"

namespace hs::cli {

namespace {
// A float widened to double shows its rounding error when printed, 0.1f as 0.10000000149011612, so
// the number goes through TidyFloats before it is stored.
Json Tidy(float v) {
    Json j = v;
    TidyFloats(j);
    return j;
}
}  // namespace

// Called before a record adds its own fields, so that the clock and type come first as the format
// requires.
Json TraceWriter::Head(const TraceClock& c, const char* type) const {
    Json j = Json::object();
    j["frame"] = c.frame;
    j["t"] = Round6(c.t);
    j["rt"] = Round6(c.rt);
    j["type"] = type;
    return j;
}

// Precondition: `out_` is not null. The indent of -1 keeps the object on one line, and line breaks
// inside strings are escaped, so a logged text cannot split a record.
void TraceWriter::Write(const Json& line) {
    // Invalid UTF-8 in a log text must not abort the run: replace it.
    *out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void TraceWriter::Scene(const TraceClock& c, int index, const std::string& name) {
    if (!out_) return;
    Json j = Head(c, "scene");
    j["index"] = index;
    j["name"] = name;
    Write(j);
}

void TraceWriter::Event(const TraceClock& c, const std::string& id) {
    if (!out_) return;
    Json j = Head(c, "event");
    j["id"] = id;
    Write(j);
}

void TraceWriter::LogLine(const TraceClock& c, LogLevel level, const std::string& text) {
    if (!out_) return;
    Json j = Head(c, "log");
    j["level"] = LogLevelName(level);
    j["text"] = text;
    Write(j);
}

void TraceWriter::Haptic(const TraceClock& c, const HapticPattern& p) {
    if (!out_) return;
    Json j = Head(c, "haptic");
    j["intensity"] = Tidy(p.intensity);
    j["sharpness"] = Tidy(p.sharpness);
    j["duration"] = Tidy(p.duration);
    j["fallback"] = HapticFallbackName(p.fallback);
    j["host"] = p.host;
    j["rumbleControllers"] = p.rumbleControllers;
    j["controllerNumber"] = p.controllerNumber;
    j["threaded"] = p.threaded;
    j["fullIntensity"] = p.fullIntensity;
    Write(j);
}

void TraceWriter::Prefs(const TraceClock& c, const std::string& key, int value) {
    if (!out_) return;
    Json j = Head(c, "prefs");
    j["key"] = key;
    j["value"] = value;
    Write(j);
}

void TraceWriter::Watch(const TraceClock& c, const std::string& path, const Json& value) {
    if (!out_) return;
    Json j = Head(c, "watch");
    j["path"] = path;
    j["value"] = value;
    Write(j);
}

void TraceWriter::Call(const TraceClock& c, const Json& action) {
    if (!out_) return;
    Json j = Head(c, "call");
    j["action"] = action;
    Write(j);
}

void TraceWriter::Error(const TraceClock& c, const std::string& text) {
    if (!out_) return;
    Json j = Head(c, "error");
    j["text"] = text;
    Write(j);
}

void TraceWriter::Match(const TraceClock& c, const std::string& result, int index,
                        const std::string& name) {
    if (!out_) return;
    Json j = Head(c, "match");
    j["result"] = result;
    j["index"] = index;
    j["name"] = name;
    Write(j);
}

// Records end in a plain newline, which does not flush, so a caller that needs them written out
// now must call this.
void TraceWriter::Flush() {
    if (out_) out_->flush();
}

}  // namespace hs::cli
