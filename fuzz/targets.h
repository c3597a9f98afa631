#pragma once
// The readers under fuzzing, each reached through the real command that reads its files
// (check, sim, prefs), run in-process on a case written to a work folder. Bad input must end
// in status 0 or 2 with a message; any other status is a finding.
#include <cstdint>
#include <string>
#include <vector>

namespace hs::fuzz {

struct Target {
    std::string name;                    // scene, template, build, script, prefs
    std::vector<std::string> seedPaths;  // under the source folder: folders (every .json) or files
    std::string file;                    // where each case is written, inside the work folder
    // The command run on the case; `round` lets some cases take the slower, deeper path.
    std::vector<std::string> (*command)(const std::string& work, const std::string& file,
                                        uint64_t round);
};

const std::vector<Target>& Targets();
const Target* FindTarget(const std::string& name);

// A fresh work folder holding a copy of the shipped assets (so scenes find their templates).
// Empty when it cannot be made.
std::string MakeWorkFolder(const std::string& sourceRoot);
void RemoveWorkFolder(const std::string& work);

// The seeds of `target`, read from the source folder.
std::vector<std::string> ReadSeeds(const std::string& sourceRoot, const Target& target);

struct CaseResult {
    int code = 0;
    std::string err;
    bool finding() const { return code != 0 && code != 2; }
};
// Writes `input` where the target reads it and runs its command.
CaseResult RunCase(const Target& target, const std::string& work, const std::string& input,
                   uint64_t round);

}  // namespace hs::fuzz
