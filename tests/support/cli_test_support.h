#pragma once
// Running `heelsquad` commands in-process for the command-line tests, and reading their files.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/codec.h"

namespace cli_test {

struct Result {
    int code = -1;
    std::string out, err;
};

// Runs `heelsquad ARGS...` in-process.
Result RunCli(const std::vector<std::string>& args);

// A fresh folder under the system temp folder, removed when the test ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    std::string Path(const std::string& name) const { return (root_ / name).string(); }

  private:
    std::filesystem::path root_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// Every line of a JSON-lines file, parsed (key order kept).
std::vector<hs::Json> ReadJsonLines(const std::string& path);
// The values of the trace's watch lines for `path`, in order.
std::vector<hs::Json> WatchValues(const std::vector<hs::Json>& lines, const std::string& path);

std::string FixtureDir();  // tests/data/cli
std::string AssetsDir();   // tests/data/cli/assets

}  // namespace cli_test
