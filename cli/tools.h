#pragma once
// The small tools: `heelsquad check` (validate scene and template files) and
// `heelsquad prefs` (read and change the stored preferences).
#include <ostream>
#include <string>
#include <vector>

namespace hs::cli {

// The assets folder when none is given: $HEELSQUAD_ASSETS, else the one this program was built
// with.
std::string DefaultAssetsDir();

// The assets folder a scene or template file belongs to: the parent of the nearest folder named
// "scenes" or "templates" above it; DefaultAssetsDir() when there is none.
std::string AssetsDirOf(const std::string& file);

// Checks each file; `assetsDir` empty: AssetsDirOf(file). 0 when all are fine, else 2.
int RunCheck(const std::vector<std::string>& files, const std::string& assetsDir, std::ostream& out,
             std::ostream& err);

struct PrefsCommand {
    enum class Op { Get, Set, List, Delete };
    Op op = Op::List;
    std::string path;
    std::string key;
    std::string value;  // as typed; must be an integer
};

// get: prints the value (exit 0) or nothing (exit 1: no such key); set/delete: saves (exit 1
// when the file cannot be written; delete of a missing key: 1); list: KEY=VALUE lines sorted.
// A damaged file: exit 2, except for set, which reports it, keeps a copy as FILE.damaged and
// writes a fresh file.
int RunPrefs(const PrefsCommand& command, std::ostream& out, std::ostream& err);

}  // namespace hs::cli
