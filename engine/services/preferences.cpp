#include "engine/services/preferences.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/codec.h"
#include "engine/core/input_file.h"
#include "engine/core/json_reader.h"

namespace hs {

int MemoryPreferences::GetInt(const std::string& key, int def) const {
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void MemoryPreferences::SetInt(const std::string& key, int value) {
    values_[key] = value;
    if (onSet) onSet(key, value);
}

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
        const Json j = ReadJson(text);
        if (!j.is_object())
            throw std::runtime_error("expected an object of integers, got " + DescribeJson(j));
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
            values_[key] = static_cast<int>(value.get<int64_t>());
        }
    } catch (const std::exception& e) {
        values_.clear();
        loadError_ = EscapeControlChars(
            path_ + ": damaged preferences file, reading it as empty (" + e.what() + ")");
        log_.Error(loadError_);
    }
}

bool FilePreferences::Save() {
    if (unreadable_) {
        log_.Error(path_ + ": cannot save preferences: the file could not be read at start");
        return false;
    }
    nlohmann::json j = nlohmann::json::object();
    for (auto& [k, v] : values_) j[k] = v;
    std::string text = j.dump(2) + "\n";
    std::error_code ec;
    std::filesystem::path target(path_);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string tmp = path_ + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        log_.Error(path_ + ": cannot save preferences: " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = ::fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        log_.Error(path_ + ": cannot save preferences: write failed");
        std::remove(tmp.c_str());
        return false;
    }
    if (beforeRename) beforeRename();
    if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
        log_.Error(path_ + ": cannot save preferences: " + std::strerror(errno));
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace hs
