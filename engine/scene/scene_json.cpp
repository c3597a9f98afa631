/*
 * Turns JSON text into a Json value, and read, syntax and duplicate-key errors into a
 * FileSceneError that starts with the caller's label. ReadJsonFile loads the bytes and passes them
 * to ParseJsonText, which parses with a DuplicateKeyCheck as callback. The check keeps a stack of
 * open objects and arrays, so it can stop the parse at a repeated key and give its path.
 */
#include "engine/scene/scene_json.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "engine/scene/scene_plan.h"

namespace hs {

namespace {

// Follows the parser through the document so that a repeated key can be named by its
// JSON pointer (a second "Rigidbody" under one object's components, say).
class DuplicateKeyCheck {
  public:
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        switch (event) {
            case E::object_start:
            case E::array_start:
                // An element that opens an object or array stores its index as the enclosing
                // frame's key before its own frame is pushed, so paths inside the second child
                // contain "children/1".
                if (!frames_.empty() && frames_.back().isArray)
                    frames_.back().key = std::to_string(frames_.back().next++);
                frames_.push_back(Frame{event == E::array_start, 0, {}, {}});
                break;
            case E::object_end:
            case E::array_end:
                if (!frames_.empty()) frames_.pop_back();
                break;
            case E::key: {
                Frame& f = frames_.back();
                f.key = parsed.get<std::string>();
                if (!f.seen.insert(f.key).second)
                    throw SceneError(Pointer() + ": duplicate key \"" + f.key +
                                     "\" (each key may appear once per object)");
                break;
            }
            case E::value:
                if (!frames_.empty() && frames_.back().isArray) frames_.back().next++;
                break;
        }
        // True keeps the value; false would make the parser drop it from the result.
        return true;
    }

  private:
    struct Frame {
        bool isArray;
        long next;
        std::string key;
        std::set<std::string> seen;
    };
    std::string Pointer() const {
        std::string p;
        for (const Frame& f : frames_) p = PointerAppend(p, f.key);
        return p;
    }
    std::vector<Frame> frames_;
};

}  // namespace

Json ParseJsonText(const std::string& text, const std::string& label) {
    try {
        return Json::parse(text, DuplicateKeyCheck{});
    } catch (const Json::parse_error& e) {
        // nlohmann says "[json.exception.parse_error.101] parse error at line 3, column 5: ...".
        std::string what = e.what();
        size_t at = what.find("at line ");
        std::string where = at != std::string::npos ? what.substr(at) : what;
        throw FileSceneError(label + ": invalid JSON " + where);
    } catch (const Json::exception& e) {
        // Other reader failures (a number too large to hold) carry no position.
        std::string what = e.what();
        size_t end = what.find("] ");
        throw FileSceneError(
            label + ": invalid JSON: " + (end != std::string::npos ? what.substr(end + 2) : what));
    } catch (const FileSceneError&) {
        // Caught ahead of its base class SceneError, or the label would be added twice.
        throw;
    } catch (const SceneError& e) {
        throw FileSceneError(label + ": " + e.what());
    }
}

Json ReadJsonFile(const std::string& path, const std::string& label) {
    std::error_code ec;
    // Some platforms let a stream open a folder and fail only on reading, so this is tested first.
    if (std::filesystem::is_directory(path, ec))
        throw FileSceneError(label + ": cannot read the file (it is a folder)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw FileSceneError(label + ": cannot read the file (" + std::strerror(errno) + ")");
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file is not a read failure: it goes on as empty text, which the parser rejects.
    if (in.bad()) throw FileSceneError(label + ": cannot read the file");
    return ParseJsonText(text.str(), label);
}

}  // namespace hs
