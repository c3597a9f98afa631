#pragma once
// `heelsquad sim`: headless play of a build or one scene, deterministic for a given seed.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace hs::cli {

struct SimOptions {
    std::string assets;                // the assets folder
    std::string build = "build.json";  // build list, relative to assets
    std::string scene;                 // build index, scene name or a scene .json file; empty: 0
    std::optional<long long> frames;
    std::optional<double> seconds;  // default 60 when neither is given
    double dt = 1.0 / 60.0;
    uint64_t seed = 1;
    std::string prefs;      // preferences file
    std::string analytics;  // JSON-lines sink for design events; empty: none
    std::string input;      // input script; empty: none
    bool autopilot = false;
    std::string trace;  // JSON lines; "-" = `out`; empty: none
    std::vector<std::string> watch;
    std::string dump;  // end-of-run document; empty: none
    bool quiet = false;
};

inline constexpr double kDefaultSimSeconds = 60.0;

// Runs the simulation. 0: the run finished; 2: bad input (options, scene or build, script);
// 1: the run stopped on an unexpected failure. `errIsTerminal` allows the progress bar.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal);

}  // namespace hs::cli
