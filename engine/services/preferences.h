#pragma once
// Stored preferences: integers by string key, persisted by Save().
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/services/log.h"

namespace hs {

class IPreferences {
  public:
    virtual ~IPreferences() = default;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    // Forgets every key (Save writes the empty store).
    virtual void DeleteAll() {
        for (const auto& entry : All()) DeleteKey(entry.first);
    }
    // Writes the store; false (with the reason logged) when it could not be written.
    virtual bool Save() = 0;
    virtual std::map<std::string, int> All() const = 0;

    // Told of every SetInt (the runner traces them).
    std::function<void(const std::string&, int)> onSet;
};

// Kept in memory only: tests and throwaway runs.
class MemoryPreferences : public IPreferences {
  public:
    bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
    int GetInt(const std::string& key, int def = 0) const override;
    void SetInt(const std::string& key, int value) override;
    void DeleteKey(const std::string& key) override { values_.erase(key); }
    void DeleteAll() override { values_.clear(); }
    bool Save() override { return true; }
    std::map<std::string, int> All() const override { return values_; }

  protected:
    std::map<std::string, int> values_;
};

// One JSON file of integers. Save merges this store's changes into what the file holds at
// that moment and replaces the file whole (see engine/core/atomic_file.h): two programs
// saving at once both keep their keys, and a crash never leaves a torn file. A damaged file is
// reported once and read as empty.
class FilePreferences : public MemoryPreferences {
  public:
    FilePreferences(std::string path, Log& log);
    void SetInt(const std::string& key, int value) override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    // Writes the changes made since the last save (nothing to do: true, the file untouched).
    bool Save() override;
    const std::string& path() const { return path_; }
    // Problem found when the file was read (empty when it was fine or absent).
    const std::string& loadError() const { return loadError_; }
    // The last Save was refused because the file or its folder is write-protected.
    bool saveRefusedReadOnly() const { return saveRefusedReadOnly_; }
    // Test hook: runs between writing the temporary file and the rename.
    std::function<void()> beforeRename;

    // $XDG_DATA_HOME/heelsquad/prefs.json (or ~/.local/share/...).
    static std::string DefaultPath();

  private:
    std::string path_;
    std::string loadError_;
    bool unreadable_ = false;
    std::optional<std::string> damagedText_;  // the damaged content read at start
    // What this store changed since it was read or saved: a value, or nullopt for a removed
    // key; `cleared_`: everything the file held before is forgotten.
    std::map<std::string, std::optional<int>> changes_;
    bool cleared_ = false;
    bool saveRefusedReadOnly_ = false;
    Log& log_;
};

// Empty when `key` can be stored, else why not (a key must be valid UTF-8 to be written as
// JSON).
std::string PreferenceKeyProblem(const std::string& key);

}  // namespace hs
