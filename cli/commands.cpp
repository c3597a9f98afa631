#include "cli/commands.h"

#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "cli/sim.h"
#include "cli/tools.h"
#include "engine/services/preferences.h"

namespace hs::cli {

namespace {

// CLI11's own range checks print the whole double range; these say what is wanted.
CLI::Validator PositiveCount() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            try {
                size_t used = 0;
                long long v = std::stoll(s, &used);
                if (used == s.size() && v >= 1) return {};
            } catch (const std::exception&) {
            }
            return "expected a whole number of 1 or more, got \"" + s + "\"";
        },
        "N>=1");
}

CLI::Validator PositiveSeconds() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            try {
                size_t used = 0;
                double v = std::stod(s, &used);
                if (used == s.size() && v > 0 && std::isfinite(v)) return {};
            } catch (const std::exception&) {
            }
            return "expected seconds (more than 0), got \"" + s + "\"";
        },
        "S>0");
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
    CLI::App app{"heelsquad: the heels race and the squad shooter on their own engine",
                 "heelsquad"};
    app.require_subcommand(1);

    // ---- sim
    SimOptions sim;
    std::string simAssets, simPrefs;
    CLI::App* simCmd =
        app.add_subcommand("sim", "Play a build or one scene headless and deterministically");
    simCmd->add_option("--assets", simAssets,
                       "Assets folder (default: $HEELSQUAD_ASSETS, else the built-in one)");
    simCmd->add_option("--build", sim.build, "Build list, relative to the assets folder")
        ->capture_default_str();
    simCmd->add_option("--scene", sim.scene,
                       "Start at this build scene (index or name), or run one scene FILE.json");
    CLI::Option* frames =
        simCmd->add_option("--frames", sim.frames, "Frames to run")->check(PositiveCount());
    CLI::Option* seconds =
        simCmd
            ->add_option("--seconds", sim.seconds,
                         "Seconds of unscaled simulated time to run (default 60)")
            ->check(PositiveSeconds());
    frames->excludes(seconds);
    simCmd->add_option("--dt", sim.dt, "Seconds per frame")
        ->capture_default_str()
        ->check(PositiveSeconds());
    simCmd->add_option("--seed", sim.seed, "Random seed")->capture_default_str();
    simCmd->add_option("--prefs", simPrefs,
                       "Preferences file (default: " + FilePreferences::DefaultPath() + ")");
    simCmd->add_option("--analytics", sim.analytics, "Append design events to FILE as JSON lines");
    simCmd->add_option("--input", sim.input, "Input script (JSON list of timed actions)");
    simCmd->add_flag("--autopilot", sim.autopilot, "Let a bot play");
    simCmd->add_option("--trace", sim.trace, "Write the trace (JSON lines) to FILE; - for stdout");
    simCmd->add_option("--watch", sim.watch, "Trace a value whenever it changes (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    simCmd->add_option("--dump", sim.dump, "Write every object with its fields to FILE at the end");
    simCmd->add_flag("--quiet", sim.quiet, "No progress bar and no summary");

    // ---- check
    std::vector<std::string> checkFiles;
    std::string checkAssets;
    CLI::App* checkCmd = app.add_subcommand("check", "Validate scene and template files");
    checkCmd->add_option("FILE", checkFiles, "Scene or template files")->required();
    checkCmd->add_option(
        "--assets", checkAssets,
        "Assets folder (default: the folder above the file's scenes/ or templates/)");

    // ---- prefs
    PrefsCommand prefs;
    std::string prefsPath;
    CLI::App* prefsCmd = app.add_subcommand("prefs", "Read or change the stored preferences");
    prefsCmd->add_option("--prefs", prefsPath,
                         "Preferences file (default: " + FilePreferences::DefaultPath() + ")");
    prefsCmd->require_subcommand(1);
    CLI::App* get = prefsCmd->add_subcommand("get", "Print the value of KEY")->fallthrough();
    get->add_option("KEY", prefs.key)->required();
    CLI::App* set =
        prefsCmd->add_subcommand("set", "Store the integer VALUE under KEY")->fallthrough();
    set->add_option("KEY", prefs.key)->required();
    set->add_option("VALUE", prefs.value)->required();
    CLI::App* del = prefsCmd->add_subcommand("delete", "Remove KEY")->fallthrough();
    del->add_option("KEY", prefs.key)->required();
    prefsCmd->add_subcommand("list", "Print every KEY=VALUE, sorted")->fallthrough();

    // CLI11 takes the arguments back to front.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;  // help is fine; any other command-line problem is bad input
    }

    if (simCmd->parsed()) {
        sim.assets = simAssets.empty() ? DefaultAssetsDir() : simAssets;
        sim.prefs = simPrefs.empty() ? FilePreferences::DefaultPath() : simPrefs;
        return RunSim(sim, out, err, errIsTerminal);
    }
    if (checkCmd->parsed()) return RunCheck(checkFiles, checkAssets, out, err);
    if (prefsCmd->parsed()) {
        prefs.path = prefsPath.empty() ? FilePreferences::DefaultPath() : prefsPath;
        prefs.op = get->parsed()   ? PrefsCommand::Op::Get
                   : set->parsed() ? PrefsCommand::Op::Set
                   : del->parsed() ? PrefsCommand::Op::Delete
                                   : PrefsCommand::Op::List;
        return RunPrefs(prefs, out, err);
    }
    return 2;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        return Dispatch(args, out, err, &err == &std::cerr && ::isatty(STDERR_FILENO));
    } catch (const std::exception& e) {
        err << "heelsquad: " << e.what() << '\n';
        return 1;
    }
}

int Main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return Run(args, std::cout, std::cerr);
}

}  // namespace hs::cli
