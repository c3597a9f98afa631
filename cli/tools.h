#pragma once
// The small tools: `heelsquad check` (validate scene, template and build-list files) and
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

// Checks each file; a folder stands for every .json file in it and its sub-folders. `assetsDir`
// empty: AssetsDirOf(file). 0 when all are fine, else 2.
int RunCheck(const std::vector<std::string>& files, const std::string& assetsDir, std::ostream& out,
             std::ostream& err);

struct PrefsCommand {
    enum class Op { Get, Set, List, Delete, Reset };
    Op op = Op::List;
    std::string path;
    std::string key;
    std::string value;  // as typed; must be an integer
};

// get: prints the value (exit 0), or says on stderr that the key is not stored (exit 1);
// set/delete: saves (exit 1 when the file cannot be written; delete of a missing key: 1, with a
// message); list: KEY=VALUE lines sorted; reset: forgets every key and saves the empty store.
// A damaged file: exit 2, except for set and reset, which report it, keep a copy as
// FILE.damaged and write a fresh file.
int RunPrefs(const PrefsCommand& command, std::ostream& out, std::ostream& err);

}  // namespace hs::cli
