/*
 * Turns file content into Json and rewrites reader failures as FileSceneError messages that begin
 * with the caller's label. ReadJsonFile only adds the disk read, then hands the text to
 * ParseJsonText.
 */
#include "engine/scene/scene_json.h"

#include "engine/core/input_file.h"
#include "engine/core/json_reader.h"
#include "engine/scene/scene_plan.h"

namespace hs {

Json ParseJsonText(std::string_view text, const std::string& label) {
    try {
        return ReadJson(text);
    } catch (const JsonReadError& e) {
        using Kind = JsonReadError::Kind;
        switch (e.kind()) {
            case Kind::Syntax: {
                // "parse error at line 3, column 5: ..." reads as "invalid JSON at line 3, ...".
                const std::string& what = e.detail();
                size_t at = what.find("at line ");
                // Without an "at line " part the whole detail is kept.
                throw FileSceneError(label + ": invalid JSON " +
                                     (at != std::string::npos ? what.substr(at) : what));
            }
            case Kind::Number:
                // An empty pointer adds no suffix; a pointer "/x" ends the message with " (at
                // /x)".
                throw FileSceneError(label + ": invalid JSON: " + e.detail() +
                                     (e.pointer().empty() ? "" : " (at " + e.pointer() + ")"));
            default:
                // The remaining kinds are reported without the "invalid JSON" wording, using the
                // reader's own full message.
                throw FileSceneError(label + ": " + e.what());
        }
    }
}

Json ReadJsonFile(const std::string& path, const std::string& label) {
    std::string text;
    try {
        text = ReadInputFile(path);
    } catch (const InputFileError& e) {
        throw FileSceneError(label + ": cannot read the file (" + e.what() + ")");
    }
    return ParseJsonText(text, label);
}

}  // namespace hs
