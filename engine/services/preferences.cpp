/*
 * Keeps integer preferences in memory and, for FilePreferences, in a JSON file that other programs
 * may also write. Reads are served from values_, while edits are also noted in changes_ and
 * cleared_. Save replays those notes over the file's current content instead of writing values_
 * out, so keys changed elsewhere in the meantime are kept. How the first read went decides whether
 * a later Save may replace the file.
 */
#include "engine/services/preferences.h"

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/atomic_file.h"
#include "engine/core/codec.h"
#include "engine/core/input_file.h"
#include "engine/core/json_reader.h"

namespace hs {

// Looks the key up without inserting it, so asking for an absent key does not create it.
int MemoryPreferences::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void MemoryPreferences::SetInt(const std::string& key, int value) {
    // Stored before the callback runs, so a listener that reads the key gets the new value.
    values_[key] = value;
    if (onSet) onSet(key, value);
}

// A variable that is set but empty counts as unset, and with neither usable the path is relative
// to the working directory.
std::string FilePreferences::DefaultPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = ".";
    return base + "/heelsquad/prefs.json";
}

namespace {

// The store held in `text`; throws std::runtime_error saying what is wrong with it.
std::map<std::string, int> ParseStore(const std::string& text) {
    const Json j = ReadJson(text);
    if (!j.is_object())
        throw std::runtime_error("expected an object of integers, got " + DescribeJson(j));
    std::map<std::string, int> values;
    // One bad entry rejects the whole store. Unsigned numbers are compared as such:
    // 18446744073709551615 read as int64_t would become -1 and pass the range test.
    for (auto& [key, value] : j.items()) {
        const std::string at = JsonPointerAppend("", key);
        if (!value.is_number_integer())
            throw std::runtime_error(at + ": expected integer, got " + DescribeJson(value));
        // Compared as JSON numbers: a value past the int range must not wrap round into it.
        if (value.is_number_unsigned()
                ? value.get<uint64_t>() > INT32_MAX
                : value.get<int64_t>() < INT32_MIN || value.get<int64_t>() > INT32_MAX)
            throw std::runtime_error(at + ": expected an integer from -2147483648 to " +
                                     "2147483647, got " + value.dump());
        values[key] = static_cast<int>(value.get<int64_t>());
    }
    return values;
}

std::string StoreText(const std::map<std::string, int>& values) {
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values) j[k] = v;
    return j.dump(2) + "\n";
}

}  // namespace

// Lets the JSON writer judge the key: its default handling throws type_error on invalid UTF-8.
std::string PreferenceKeyProblem(const std::string& key) {
    try {
        (void)nlohmann::json(key).dump();
    } catch (const nlohmann::json::type_error&) {
        return "the key is not valid UTF-8";
    }
    return {};
}

// Does not throw for a missing, unreadable or damaged file; each starts as an empty store. They
// differ in Save, which creates a missing file, refuses an unreadable one and may replace a
// damaged one.
FilePreferences::FilePreferences(std::string path, Log& log) : path_(std::move(path)), log_(log) {
    std::string text;
    try {
        text = ReadInputFile(path_);
    } catch (const InputFileError& e) {
        if (e.missing()) return;  // no file yet: empty store
        // Refuse to save over a file we could not read: it may hold the player's progress.
        unreadable_ = true;
        loadError_ = EscapeControlChars(path_ + ": cannot read preferences file: " + e.what());
        log_.Error(loadError_);
        return;
    }
    try {
        values_ = ParseStore(text);
    } catch (const std::exception& e) {
        values_.clear();
        // The exact text is kept so that Save can tell this damage from damage done later.
        damagedText_ = text;
        loadError_ = EscapeControlChars(
            path_ + ": damaged preferences file, reading it as empty (" + e.what() + ")");
        log_.Error(loadError_);
    }
}

void FilePreferences::SetInt(const std::string& key, int value) {
    changes_[key] = value;
    MemoryPreferences::SetInt(key, value);
}

void FilePreferences::DeleteKey(const std::string& key) {
    // An empty optional marks a deletion. Just dropping the entry would let the key come back from
    // the file at the next Save.
    changes_[key] = std::nullopt;
    MemoryPreferences::DeleteKey(key);
}

void FilePreferences::DeleteAll() {
    // Earlier edits no longer matter once everything is deleted; edits made after this are
    // replayed on top of the cleared store.
    changes_.clear();
    cleared_ = true;
    MemoryPreferences::DeleteAll();
}

bool FilePreferences::Save() {
    saveRefusedReadOnly_ = false;
    const std::string failure = EscapeControlChars(path_) + ": cannot save preferences: ";
    // Tested before the check for changes, so an unreadable file is reported even when there is
    // nothing to save.
    if (unreadable_) {
        log_.Error(failure + "the file could not be read at start");
        return false;
    }
    // A clear with no later edits must still be written, so empty changes alone do not mean there
    // is nothing to do.
    if (changes_.empty() && !cleared_) return true;
    // Checked up front because StoreText would throw on such a key in the middle of the update.
    for (const auto& change : changes_) {
        if (std::string problem = PreferenceKeyProblem(change.first); !problem.empty()) {
            log_.Error(
                failure +
                nlohmann::json(change.first).dump(-1, ' ', false, Json::error_handler_t::replace) +
                ": " + problem);
            return false;
        }
    }
    std::map<std::string, int> merged;
    AtomicUpdateOptions options;
    options.beforeRename = beforeRename;
    try {
        UpdateFileAtomically(
            path_,
            [&](const std::optional<std::string>& current) -> std::optional<std::string> {
                // Another program may have saved since this store was read: build on that.
                merged.clear();
                if (current) {
                    try {
                        merged = ParseStore(*current);
                    } catch (const std::exception& e) {
                        // The damaged file reported at start is replaced; one damaged since
                        // is someone else's doing and stays for a person to look at.
                        if (!damagedText_ || *damagedText_ != *current)
                            throw AtomicFileError(
                                std::string("the file was damaged since it was read (") + e.what() +
                                    "); leaving it as it is",
                                false);
                        merged.clear();
                    }
                }
                // With {"a":1,"b":2,"c":3} in the file, a set to 5 and b deleted, the result is
                // {"a":5,"c":3}. After DeleteAll the file's entries are dropped first, leaving
                // just the later edits.
                if (cleared_) merged.clear();
                for (const auto& [key, value] : changes_) {
                    if (value)
                        merged[key] = *value;
                    else
                        merged.erase(key);
                }
                return StoreText(merged);
            },
            options);
    } catch (const AtomicFileError& e) {
        saveRefusedReadOnly_ = e.readOnly();
        log_.Error(failure + EscapeControlChars(e.what()));
        return false;
    }
    // Reached only after a successful write; on failure the noted changes stay for another try.
    // The store now also holds what other programs saved, and onSet is not called for those
    // values.
    values_ = std::move(merged);
    changes_.clear();
    cleared_ = false;
    damagedText_.reset();
    return true;
}

}  // namespace hs
