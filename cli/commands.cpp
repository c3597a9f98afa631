/*
 * Turns a list of command-line arguments into one call of RunSim, RunPlay, RunCheck, RunNavBake or
 * RunPrefs and returns an exit status. Dispatch works in three stages: it declares the commands
 * with their options, parses, then fills in the defaults that depend on what was given and calls
 * the chosen command. CLI11 writes the parsed values straight into local variables of Dispatch, so
 * these are declared before the parse and read only after it. The validators run during the parse
 * and return an empty string to accept a value or a message to refuse it. Run wraps it all and
 * turns an escaping exception into status 1.
 */
#include "cli/commands.h"

#include <sys/stat.h>
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>

#include "cli/navbake.h"
#include "cli/play.h"
#include "cli/sim.h"
#include "cli/tools.h"
#include "engine/core/codec.h"
#include "engine/services/preferences.h"

namespace hs::cli {

namespace {

// CLI11's own range checks print the whole double range; these say what is wanted.
CLI::Validator PositiveCount() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            // std::stoll throws when the text does not start with a number or the number
            // overflows; both end in the message below instead of leaving the validator.
            try {
                size_t used = 0;
                long long v = std::stoll(s, &used);
                // stoll stops at the first character it cannot use, so the length has to be
                // compared too: "12x" gives v = 12 with used = 2 of 3 characters and is refused.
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
                // std::stod also reads "nan" and "inf". The first fails v > 0, the second fails
                // isfinite. Trailing text such as "5s" fails the length test, with used = 1 of 2.
                if (used == s.size() && v > 0 && std::isfinite(v)) return {};
            } catch (const std::exception&) {
            }
            return "expected seconds (more than 0), got \"" + s + "\"";
        },
        "S>0");
}

// A seed is a whole number from 0 to 2^64 - 1, written in decimal (CLI11 alone would take
// "-1" or a number past the range and wrap it, and read "010" as octal).
CLI::Validator SeedRange() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            uint64_t v = 0;
            // For an unsigned type from_chars takes no sign, so "-1" and "+1" fail at once. A
            // number past 2^64 - 1 comes back with an error code rather than wrapped.
            auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) {
                // CLI11 converts the string as the validator leaves it, so this rewrite reaches
                // the option: "010" is read as 10 here and handed on as "10".
                s = std::to_string(v);  // no leading zeros left to be read as octal
                return {};
            }
            return "expected a whole number from 0 to 18446744073709551615, got \"" + s + "\"";
        },
        "0..2^64-1");
}

// An assets folder that exists (a file or a device there would only fail later, naming
// build.json instead of the option).
CLI::Validator ExistingFolder() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            struct stat st {};
            // stat follows symbolic links, so a link to a folder passes. The reason is taken from
            // errno, which tells a missing folder from one that may not be reached.
            if (::stat(s.c_str(), &st) != 0)
                return EscapeControlChars("no folder \"" + s + "\" (" + std::strerror(errno) + ")");
            if (!S_ISDIR(st.st_mode)) return EscapeControlChars("\"" + s + "\" is not a folder");
            return {};
        },
        "FOLDER");
}

// "WIDTHxHEIGHT" in pixels.
CLI::Validator WindowSize() {
    return CLI::Validator(
        [](std::string& s) -> std::string {
            int w = 0, h = 0;
            char x = 0, rest = 0;
            std::istringstream in(s);
            // For "1280x720" this reads 1280, then the character x, then 720. The further read
            // into rest must fail, which proves that nothing but white space follows; "1280x720p"
            // is refused because it finds the p. A number too large for int fails the stream.
            if ((in >> w >> x >> h) && x == 'x' && !(in >> rest) && w >= 64 && h >= 64 &&
                w <= 16384 && h <= 16384)
                return {};
            return "expected WIDTHxHEIGHT in pixels (64 to 16384 each), got \"" + s + "\"";
        },
        "WxH");
}

// The options sim and play share: where the scenes come from, the services, the input, and
// what the run writes.
void AddRunOptions(CLI::App* cmd, SimOptions& o, std::string& assets, std::string& prefs) {
    // The folder goes to a separate string, not to o.assets, so that an empty string can stand for
    // "not given" until FillRunOptions picks the default.
    cmd->add_option("--assets", assets,
                    "Assets folder (default: $HEELSQUAD_ASSETS, else the built-in one)")
        ->check(ExistingFolder());
    cmd->add_option("--build", o.build, "Build list, relative to the assets folder")
        ->capture_default_str();
    cmd->add_option("--scene", o.scene,
                    "Start at this build scene (index or name), or run one scene FILE.json");
    cmd->add_option("--seed", o.seed, "Random seed, 0 to 2^64 - 1")
        ->capture_default_str()
        ->check(SeedRange());
    cmd->add_option("--prefs", prefs,
                    "Preferences file (default: " + FilePreferences::DefaultPath() + ")");
    cmd->add_option("--analytics", o.analytics, "Append design events to FILE as JSON lines");
    cmd->add_option("--input", o.input, "Input script (JSON list of timed actions)");
    cmd->add_flag("--autopilot", o.autopilot, "Let a bot play");
    cmd->add_option("--trace", o.trace, "Write the trace (JSON lines) to FILE; - for stdout");
    // With a vector as the target, expected(1) limits each --watch to one value, so it does not
    // take the arguments after it as more values. TakeAll then gathers the values of repeated
    // --watch options.
    cmd->add_option("--watch", o.watch, "Trace a value whenever it changes (repeatable)")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    cmd->add_option("--dump", o.dump, "Write every object with its fields to FILE at the end");
}

// Runs after the parse, since only then is it known whether --assets and --prefs were left out.
// The other fields of o were already written by the parse or keep their initial values.
void FillRunOptions(SimOptions& o, const std::string& assets, const std::string& prefs) {
    o.assets = assets.empty() ? DefaultAssetsDir() : assets;
    o.prefs = prefs.empty() ? FilePreferences::DefaultPath() : prefs;
}

int Dispatch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             bool errIsTerminal) {
    CLI::App app{"heelsquad: the heels race and the squad shooter on their own engine",
                 "heelsquad"};
    // Exactly one command has to be named; none at all is a parse error and so ends in status 2.
    app.require_subcommand(1);
    // A problem quoting an argument stays on one line whatever the argument holds (set before
    // the commands are added: each takes its parent's).
    app.failure_message([](const CLI::App* a, const CLI::Error& e) {
        const std::string what = e.what();
        // CLI11's simple message begins with the same text as e.what(). Cutting off that many
        // characters leaves the line break and the hint about help, which follow the escaped text
        // unchanged.
        return EscapeControlChars(what) + CLI::FailureMessage::simple(a, e).substr(what.size());
    });
    app.set_help_all_flag("--help-all", "Print this help message with every command's options");
    app.footer(
        "Each command lists its own options: heelsquad COMMAND --help (for example heelsquad sim "
        "--help); heelsquad --help-all lists them all.");

    // ---- sim
    SimOptions sim;
    // AddRunOptions binds these by reference, so they have to outlive the call of app.parse.
    std::string simAssets, simPrefs;
    CLI::App* simCmd =
        app.add_subcommand("sim", "Play a build or one scene headless and deterministically");
    AddRunOptions(simCmd, sim, simAssets, simPrefs);
    CLI::Option* frames =
        simCmd->add_option("--frames", sim.frames, "Frames to run")->check(PositiveCount());
    CLI::Option* seconds =
        simCmd
            ->add_option("--seconds", sim.seconds,
                         "Seconds of unscaled simulated time to run (default 120)")
            ->check(PositiveSeconds());
    // Giving both is a parse error, so RunSim never sees two limits set on the command line.
    frames->excludes(seconds);
    simCmd->add_option("--dt", sim.dt, "Seconds per frame")
        ->capture_default_str()
        ->check(PositiveSeconds());
    simCmd->add_flag("--quiet", sim.quiet, "No progress bar and no summary");

    // ---- play
    PlayOptions play;
    std::string playAssets, playPrefs, playSize;
    CLI::App* playCmd =
        app.add_subcommand("play", "Play a build or one scene in a window (mouse, touch, keys)");
    AddRunOptions(playCmd, play.run, playAssets, playPrefs);
    CLI::Option* playFrames =
        playCmd->add_option("--frames", play.run.frames, "Stop after N frames")
            ->check(PositiveCount());
    CLI::Option* playDt =
        playCmd
            ->add_option("--dt", play.run.dt,
                         "Fixed seconds per frame (scripted runs; default: real time)")
            ->check(PositiveSeconds());
    // The last frame is only defined when the run has a frame limit, hence the dependence on
    // --frames here and for --ui.
    playCmd
        ->add_option("--screenshot", play.screenshot,
                     "Write the last frame to FILE.png (needs --frames; fixed frame time)")
        ->needs(playFrames);
    playCmd
        ->add_option("--ui", play.uiLayout,
                     "Write where each UI element was drawn in the last frame to FILE (JSON; "
                     "needs --frames)")
        ->needs(playFrames);
    playCmd->add_option("--size", playSize, "Window size in pixels (default 1280x720)")
        ->check(WindowSize());
    playCmd->add_flag("--quiet", play.run.quiet, "No summary");
    playCmd->add_flag("--dev-victory-key", play.devVictoryKey,
                      "Developer option: holding the right mouse button wins a shooter match");

    // ---- check
    std::vector<std::string> checkFiles;
    std::string checkAssets;
    CLI::App* checkCmd = app.add_subcommand("check", "Validate scene and template files");
    checkCmd
        ->add_option("FILE", checkFiles,
                     "Scene, template or build-list files, or folders (every .json file under "
                     "them)")
        ->required();
    checkCmd
        ->add_option("--assets", checkAssets,
                     "Assets folder (default: the folder above the file's scenes/ or templates/)")
        ->check(ExistingFolder());

    // ---- navbake
    std::vector<std::string> navbakeFiles;
    std::string navbakeAssets;
    bool navbakeForce = false;
    CLI::App* navbakeCmd = app.add_subcommand(
        "navbake", "Bake the navigation mesh of scene files and store it beside each one");
    navbakeCmd->add_option("FILE", navbakeFiles,
                           "Scene files (default: every scene of the assets)");
    navbakeCmd->add_option("--assets", navbakeAssets, "Assets folder (default: as for check)")
        ->check(ExistingFolder());
    navbakeCmd->add_flag("--force", navbakeForce, "Bake even when the stored mesh is up to date");

    // ---- prefs
    PrefsCommand prefs;
    std::string prefsPath;
    CLI::App* prefsCmd = app.add_subcommand("prefs", "Read or change the stored preferences");
    prefsCmd->add_option("--prefs", prefsPath,
                         "Preferences file (default: " + FilePreferences::DefaultPath() + ")");
    prefsCmd->require_subcommand(1);
    // fallthrough passes options that get does not know up to prefs, so "prefs get KEY --prefs
    // FILE" works as well as "prefs --prefs FILE get KEY".
    CLI::App* get = prefsCmd->add_subcommand("get", "Print the value of KEY")->fallthrough();
    get->add_option("KEY", prefs.key)->required();
    CLI::App* set =
        prefsCmd->add_subcommand("set", "Store the integer VALUE under KEY")->fallthrough();
    // get, set and delete all write to prefs.key. They do not clash, because require_subcommand(1)
    // lets only one of them be parsed.
    set->add_option("KEY", prefs.key)->required();
    set->add_option("VALUE", prefs.value)->required();
    CLI::App* del = prefsCmd->add_subcommand("delete", "Remove KEY")->fallthrough();
    del->add_option("KEY", prefs.key)->required();
    prefsCmd->add_subcommand("list", "Print every KEY=VALUE, sorted")->fallthrough();
    CLI::App* reset = prefsCmd->add_subcommand("reset", "Remove every key: the game starts afresh")
                          ->fallthrough();

    // CLI11 takes the arguments back to front.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // A request for help also arrives here as a ParseError. exit prints help to out and
        // returns 0; for a real error it prints the message to err and returns a code of CLI11's
        // own, which the next line replaces by 2.
        int code = app.exit(e, out, err);
        return code == 0 ? 0 : 2;  // help is fine; any other command-line problem is bad input
    }

    if (simCmd->parsed()) {
        FillRunOptions(sim, simAssets, simPrefs);
        return RunSim(sim, out, err, errIsTerminal);
    }
    if (playCmd->parsed()) {
        FillRunOptions(play.run, playAssets, playPrefs);
        // The value alone cannot tell an option typed with its default from one left out, so both
        // flags are taken from how often the option occurred.
        play.dtGiven = playDt->count() > 0;
        play.buildGiven = playCmd->get_option("--build")->count() > 0;
        // WindowSize has already accepted the text, so the reads need no check. Without --size the
        // width and height keep the initial values of PlayOptions.
        if (!playSize.empty()) {
            char x = 0;
            std::istringstream(playSize) >> play.width >> x >> play.height;
        }
        return RunPlay(play, out, err);
    }
    if (checkCmd->parsed()) return RunCheck(checkFiles, checkAssets, out, err);
    if (navbakeCmd->parsed())
        return RunNavBake(navbakeFiles, navbakeAssets, navbakeForce, out, err);
    if (prefsCmd->parsed()) {
        prefs.path = prefsPath.empty() ? FilePreferences::DefaultPath() : prefsPath;
        // list is the one subcommand without a pointer kept. As one of the five must have been
        // parsed, it is what remains when the other four were not.
        prefs.op = get->parsed()     ? PrefsCommand::Op::Get
                   : set->parsed()   ? PrefsCommand::Op::Set
                   : del->parsed()   ? PrefsCommand::Op::Delete
                   : reset->parsed() ? PrefsCommand::Op::Reset
                                     : PrefsCommand::Op::List;
        return RunPrefs(prefs, out, err);
    }
    return 2;
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        // Only the process's own std::cerr can be a terminal here. For another stream, such as a
        // string stream in a test, the address comparison fails and isatty is not asked.
        return Dispatch(args, out, err, &err == &std::cerr && ::isatty(STDERR_FILENO));
    } catch (const std::exception& e) {
        err << "heelsquad: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace hs::cli
