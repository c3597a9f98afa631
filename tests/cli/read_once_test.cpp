// Every file a run is given is opened once: `check`, `navbake` and the scene load of `sim`
// read the scene, the templates it names, the build list and the stored navigation mesh a
// single time each, and hand on what they read.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/input_file.h"
#include "tests/support/cli_test_support.h"

using cli_test::Result;
using cli_test::RunCli;
using cli_test::TempDir;

namespace fs = std::filesystem;

namespace {

std::string RealPath(const std::string& path) {
    std::error_code ec;
    return fs::weakly_canonical(fs::absolute(path), ec).string();
}

// Counts, by real path, every time the run opens an input file (to read it or to check it).
class OpenCounter {
  public:
    OpenCounter() {
        hs::SetInputFileOpenHook([this](const std::string& path) { ++opens_[RealPath(path)]; });
    }
    ~OpenCounter() { hs::SetInputFileOpenHook(nullptr); }
    const std::map<std::string, int>& opens() const { return opens_; }

  private:
    std::map<std::string, int> opens_;
};

// The shipped assets, copied so that `navbake` may write beside the scenes.
struct ShippedAssetsCopy {
    TempDir dir;
    std::string root = dir.Path("assets");
    ShippedAssetsCopy() { fs::copy(HS_ASSETS_DIR, root, fs::copy_options::recursive); }
    std::string Path(const std::string& name) const { return root + "/" + name; }
};

struct ReadOnceCase {
    const char* what;
    std::function<void(const ShippedAssetsCopy&)> prepare;  // may be empty
    std::function<std::vector<std::string>(const ShippedAssetsCopy&)> args;
    std::vector<std::string> opened;  // files the run must have opened (in the assets folder)
};

}  // namespace

TEST(ReadOnce, CheckNavbakeAndSimOpenEveryInputFileOnce) {
    const std::string level = "scenes/race_1.json";
    const std::string mesh = "scenes/race_1.navmesh";
    const std::string heel = "templates/race/DroppedHeel.json";
    const std::vector<ReadOnceCase> cases = {
        {"check of a scene with a stored mesh and templates",
         {},
         [&](const ShippedAssetsCopy& a) {
             return std::vector<std::string>{"check", a.Path(level)};
         },
         {level, mesh, heel}},
        {"check of a template",
         {},
         [&](const ShippedAssetsCopy& a) {
             return std::vector<std::string>{"check", a.Path(heel)};
         },
         {heel}},
        {"check of the build list",
         {},
         [](const ShippedAssetsCopy& a) {
             return std::vector<std::string>{"check", a.Path("build.json")};
         },
         {"build.json", level}},
        {"navbake of a scene whose stored mesh is up to date",
         {},
         [&](const ShippedAssetsCopy& a) {
             return std::vector<std::string>{"navbake", a.Path(level)};
         },
         {level, mesh, heel}},
        {"navbake of a scene without a stored mesh",
         [&](const ShippedAssetsCopy& a) { fs::remove(a.Path(mesh)); },
         [&](const ShippedAssetsCopy& a) {
             return std::vector<std::string>{"navbake", a.Path(level)};
         },
         {level, mesh, heel}},
        {"sim loading a scene file",
         {},
         [&](const ShippedAssetsCopy& a) {
             return std::vector<std::string>{
                 "sim",      "--assets", a.root,    "--scene", a.Path(level),
                 "--frames", "2",        "--quiet", "--prefs", a.dir.Path("prefs.json")};
         },
         {level, mesh, heel}},
    };
    for (const ReadOnceCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedAssetsCopy assets;
        if (c.prepare) c.prepare(assets);
        const std::vector<std::string> args = c.args(assets);
        OpenCounter counter;
        const Result r = RunCli(args);
        ASSERT_EQ(r.code, 0) << r.err;
        for (const std::string& file : c.opened)
            EXPECT_EQ(counter.opens().count(RealPath(assets.Path(file))), 1u)
                << file << " was never opened";
        // The assets the run is given (sim's preferences file lies outside them).
        const std::string root = RealPath(assets.root) + "/";
        for (const auto& [path, times] : counter.opens()) {
            if (path.rfind(root, 0) == 0) {
                EXPECT_EQ(times, 1) << path << " was opened " << times << " times";
            }
        }
    }
}
