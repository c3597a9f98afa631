// Helpers for the command-line tests.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <fstream>
#include <sstream>

#include "cli/commands.h"
#include "tests/support/cli_test_support.h"

namespace cli_test {

Result RunCli(const std::vector<std::string>& args) {
    // The command writes to these string streams, so its output is caught without touching the
    // test program's own.
    std::ostringstream out, err;
    Result r;
    r.code = hs::cli::Run(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // Null when no test is running, and the name then falls back to "test".
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("heelsquad_cli_") + (info ? info->name() : "test") + "_" +
                       std::to_string(::getpid()) + "_" + std::to_string(counter++);
    root_ = std::filesystem::temp_directory_path() / name;
    // Process ids get reused, so a folder of the same name may remain from an earlier run;
    // clearing it makes sure the test starts empty.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

// Bytes come back unchanged because of binary mode. A file that cannot be opened reads as an empty
// string, not as an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<hs::Json> ReadJsonLines(const std::string& path) {
    std::vector<hs::Json> lines;
    // Goes through ReadFile, so a missing file gives no lines; blank lines are skipped.
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(hs::Json::parse(line));
    return lines;
}

std::vector<hs::Json> WatchValues(const std::vector<hs::Json>& lines, const std::string& path) {
    std::vector<hs::Json> out;
    for (const hs::Json& l : lines)
        if (l["type"] == "watch" && l["path"] == path) out.push_back(l["value"]);
    return out;
}

std::string FixtureDir() {
    return HS_TEST_DATA "/cli";
}
std::string AssetsDir() {
    return FixtureDir() + "/assets";
}

}  // namespace cli_test
