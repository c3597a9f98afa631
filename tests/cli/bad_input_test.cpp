// Bad input to `heelsquad sim` stops it before the run with status 2 and a message that names
// the file and the place in it; nothing is half-written and nothing crashes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/cli_test_support.h"

using namespace cli_test;

namespace {

// One row of the table below: a single bad command line and the pieces of the error text it has to
// produce. The label is used only in failure output.
struct BadCase {
    const char* what;
    std::vector<std::string> args;      // after "sim --assets ... --prefs ... --quiet"
    // Matched as substrings, so a row may leave off the tail of a message, and the order of
    // several messages is not checked.
    std::vector<std::string> messages;  // each must appear on stderr
};

// Runs `sim` with the shared options first and the row's own after them. The preferences file lies
// in the caller's temporary folder, so runs given different folders share no stored values.
Result RunSim(const TempDir& dir, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {
        "sim", "--assets", AssetsDir(), "--prefs", dir.Path("prefs.json"), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
}

}  // namespace

// Each row must end with status 2, all of its messages on stderr and nothing on stdout.
TEST(SimBadInput, EveryProblemExitsTwoWithFileAndPlace) {
    const std::string data = FixtureDir();
    // The "script entries" row expects twelve messages from the eleven entries 0 to 10, with entry
    // 9 giving two (/9/at and /9/call). It therefore holds only while the script reader goes on
    // after a problem and collects them all; stopping at the first would fail it. The two --dt
    // rows differ too: "0" is echoed as typed, while 0.5 comes back as the formatted number
    // 0.500000.
    const std::vector<BadCase> cases = {
        {"unknown option", {"--bogus"}, {"--bogus"}},
        {"frames not a number",
         {"--frames", "many"},
         {"--frames: expected a whole number of 1 or more, got \"many\""}},
        {"frames zero",
         {"--frames", "0"},
         {"--frames: expected a whole number of 1 or more, got \"0\""}},
        {"dt zero", {"--dt", "0"}, {"--dt: expected seconds (more than 0), got \"0\""}},
        {"frames and seconds", {"--frames", "3", "--seconds", "1"}, {"excludes"}},
        {"dt too long", {"--dt", "0.5"}, {"--dt 0.500000: must be more than 0"}},
        {"missing script",
         {"--input", data + "/nope.json"},
         {data + "/nope.json: cannot read: No such file"}},
        {"script syntax",
         {"--input", data + "/script_syntax.json"},
         {data + "/script_syntax.json: invalid JSON: parse error at line 2"}},
        {"script entries",
         {"--input", data + "/script_bad.json"},
         {"script_bad.json: /0/joystick: expected [x, y], got \"left\"",
          "script_bad.json: /1: missing at (seconds) or frame (frame number)",
          "script_bad.json: /2/frame: expected a frame number (1 or more), got 0",
          "script_bad.json: /3: more than one action (hold, release): write one per entry",
          "script_bad.json: /4/axis/Mouse X: expected number, got \"a\"",
          "script_bad.json: /5/call: unknown component type \"NoSuchType\"",
          "script_bad.json: /6/call: CliProbe has no operation \"Jump\" (operations: Bump,",
          "script_bad.json: /7: a mouse action needs held (true or false)",
          "script_bad.json: /8/foo: unknown key",
          "script_bad.json: /9/at: expected seconds (a number, 0 or more), got -2",
          "script_bad.json: /9/call: expected \"Type.Operation\" or "
          "\"Object/Path:Type.Operation\", "
          "got \"Bump\"",
          "script_bad.json: /10: expected an action object, got \"jump\""}},
        {"malformed scene",
         {"--scene", data + "/assets/scenes/bad_field.json"},
         {"bad_field.json: /objects/0/components/CliProbe/speed: expected number, got \"fast\""}},
        {"malformed build",
         {"--build", "../bad_build.json"},
         {"bad_build.json: /scenes/1: expected a scene file path"}},
        {"missing build", {"--build", "nope.json"}, {"nope.json"}},
        {"unknown scene",
         {"--scene", "third"},
         {"--scene third: not in build.json (scenes: 0 probe, 1 second)"}},
        {"scene index out of the build", {"--scene", "5"}, {"--scene 5: not in build.json"}},
        {"watch of an unknown type",
         {"--watch", "Nope.speed"},
         {"--watch Nope.speed: unknown component type \"Nope\""}},
        {"watch of an unknown field",
         {"--watch", "Player:CliProbe.sped"},
         {"--watch Player:CliProbe.sped: CliProbe has no field \"sped\" (fields: enabled, speed"}},
        {"watch without a field",
         {"--watch", "Player"},
         {"--watch Player: expected Object/Path:active"}},
        {"unwritable trace",
         {"--trace", "/nonexistent-dir/t.jsonl"},
         {"--trace /nonexistent-dir/t.jsonl: cannot write"}},
        {"unwritable dump",
         {"--dump", "/nonexistent-dir/d.json"},
         {"--dump /nonexistent-dir/d.json: cannot write"}},
    };
    for (const BadCase& c : cases) {
        // A new folder for each row, so a preferences file left by one run cannot affect the next.
        TempDir dir;
        Result r = RunSim(dir, c.args);
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.err;
        for (const std::string& m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos)
                << c.what << ": wanted\n  " << m << "\ngot\n"
                << r.err;
        // An empty stdout shows that the run printed no summary or partial result before it was
        // refused.
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// Status 2 covers a missing command as well as an unknown one, while a request for help succeeds
// and writes to stdout, where a caller can pipe it.
TEST(SimBadInput, NoCommandOrUnknownCommandIsBadInputAndHelpIsNot) {
    EXPECT_EQ(RunCli({}).code, 2);
    EXPECT_EQ(RunCli({"fly"}).code, 2);
    Result help = RunCli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* command : {"sim", "check", "prefs"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("heelsquad COMMAND --help"), std::string::npos) << help.out;
    // Help asked of a command lists that command's own options; the general help above is only
    // checked for command names and the hint on how to get further.
    Result simHelp = RunCli({"sim", "--help"});
    EXPECT_EQ(simHelp.code, 0);
    EXPECT_NE(simHelp.out.find("--autopilot"), std::string::npos);
    // Every command's options at once.
    Result all = RunCli({"--help-all"});
    EXPECT_EQ(all.code, 0);
    for (const char* option : {"--autopilot", "--screenshot", "--assets", "reset", "--force"})
        EXPECT_NE(all.out.find(option), std::string::npos) << option;
}

// The trace and dump paths are writable here, so if the files are absent afterwards it is because
// the script was refused before any output was opened. The preferences file is checked as well,
// since RunSim passes its path and the new folder starts without one.
TEST(SimBadInput, AMalformedScriptStopsBeforeAnythingIsWritten) {
    TempDir dir;
    Result r = RunSim(dir, {"--input", FixtureDir() + "/script_bad.json", "--trace",
                            dir.Path("t.jsonl"), "--dump", dir.Path("d.json")});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("t.jsonl")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("d.json")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("prefs.json")));
}

namespace {

// The lines of `text`, without CLI11's closing hint ("Run with --help ...").
std::vector<std::string> MessageLines(const std::string& text) {
    // Splits at each newline and keeps blank lines, so a stray empty line counts as a message. For
    // "a\nb" the pieces are [0,1) and [2,3), then start becomes 4 and the loop ends; "a\n" gives
    // just "a", because start 2 is already the size.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline; it then runs to the end of the text.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test; a message that mentions --help further in is kept.
        if (line.rfind("Run with --help", 0) != 0) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

// Every file the program reads is a regular file: a device would be read forever, a FIFO
// would block the run, a folder cannot be read. Each option refuses them at once, in one line.
TEST(BadInputFiles, EveryFileOptionRefusesWhatIsNotARegularFile) {
    TempDir dir;
    const std::string fifo = dir.Path("pipe.json"), folder = dir.Path("folder.json"),
                      zero = dir.Path("zero.json");
    // Nothing ever opens the writing end, so a command that simply opened this pipe to read would
    // hang the test. Mode 0600 lets the owner read it, which rules out a permission error as the
    // cause of the refusal.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(folder);
    // A link with an ordinary .json name: the refusal has to come from what the link points to,
    // not from how the path is spelled.
    std::filesystem::create_symlink("/dev/zero", zero);
    // The usable preferences path for rows that test another option, so that the file under test
    // is the only thing wrong.
    const std::string prefs = dir.Path("prefs.json");
    // One frame keeps the run short if a bad path is wrongly accepted.
    const std::vector<std::string> sim = {"sim",     "--assets", AssetsDir(),
                                          "--quiet", "--frames", "1"};
    // Takes the first list by value and returns the extended copy, so `sim` stays unchanged for
    // the next command.
    auto with = [&](std::vector<std::string> args, std::vector<std::string> more) {
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    struct Kind {
        std::string path, reason;
    };
    for (const Kind& k :
         {Kind{"/dev/zero", "it is a device, not a regular file"},
          Kind{zero, "it is a device, not a regular file"},
          Kind{fifo, "it is a pipe (FIFO), not a regular file"}, Kind{folder, "is a folder"}}) {
        // Both a reading and a writing `prefs` command are listed: `set` must refuse the path too,
        // instead of writing to a device or waiting on a pipe.
        const std::vector<std::vector<std::string>> commands = {
            {"check", k.path},
            {"navbake", k.path},
            {"prefs", "--prefs", k.path, "list"},
            {"prefs", "--prefs", k.path, "set", "Level", "2"},
            with(sim, {"--prefs", prefs, "--build", k.path}),
            with(sim, {"--prefs", prefs, "--input", k.path}),
            with(sim, {"--prefs", k.path}),
            with({"play", "--assets", AssetsDir(), "--quiet", "--frames", "1"},
                 {"--prefs", prefs, "--input", k.path}),
        };
        for (const std::vector<std::string>& args : commands) {
            std::string shown;
            for (const std::string& a : args) shown += a + " ";
            SCOPED_TRACE(shown);
            Result r = RunCli(args);
            EXPECT_EQ(r.code, 2);
            const std::vector<std::string> lines = MessageLines(r.err);
            // An ASSERT, since lines[0] is read next and would be out of range on empty output.
            // Exactly one line also means that the refusal brings no follow-up errors.
            ASSERT_EQ(lines.size(), 1u) << r.err;
            // The message names the path as it was given, so for the link it shows zero.json and
            // not its target.
            EXPECT_NE(lines[0].find(k.path), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find(k.reason), std::string::npos) << lines[0];
        }
        // A scene file given by path (names ending in .json; /dev/zero itself is a scene name).
        if (k.path != "/dev/zero") {
            Result r = RunCli(with(sim, {"--prefs", prefs, "--scene", k.path}));
            EXPECT_EQ(r.code, 2);
            EXPECT_NE(r.err.find(k.reason), std::string::npos) << r.err;
        }
    }
    // An assets folder that is not a folder.
    for (const std::string& notFolder : {std::string("/dev/zero"), fifo, prefs}) {
        // Rewritten on each pass, so that the third candidate is an ordinary file with valid JSON.
        // Removing a path that does not exist only returns false.
        std::filesystem::remove(prefs);
        WriteFile(prefs, "{}");
        Result r = RunCli({"sim", "--assets", notFolder, "--quiet"});
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(MessageLines(r.err),
                  std::vector<std::string>{"--assets: \"" + notFolder + "\" is not a folder"});
    }
    // The stored navigation mesh beside a scene is read the same way.
    std::filesystem::create_directories(dir.Path("assets/scenes"));
    // A scene taken from the navigation test data, copied so that a pipe can be put beside it
    // under the same stem without touching that data.
    std::filesystem::copy_file(std::string(HS_TEST_DATA) + "/navigation/level.json",
                               dir.Path("assets/scenes/level.json"));
    ASSERT_EQ(::mkfifo(dir.Path("assets/scenes/level.navmesh").c_str(), 0600), 0);
    Result stored =
        RunCli({"check", "--assets", dir.Path("assets"), dir.Path("assets/scenes/level.json")});
    EXPECT_EQ(stored.code, 2);
    // The outer text names the mesh file and the inner text gives the same reason as for the
    // options above.
    EXPECT_NE(
        stored.err.find("level.navmesh is unreadable (it cannot be read: it is a pipe (FIFO), "
                        "not a regular file)"),
        std::string::npos)
        << stored.err;
}

// Values no field can hold are errors naming the file and the place, never ±inf or a wrap.
TEST(BadInputFiles, NumbersPastTheirRangeAndDeepNestingAreOneLineErrors) {
    TempDir dir;
    const std::string data = FixtureDir();
    // The brackets balance, so the text is valid JSON and depth is the only thing to complain
    // about. A recursive reader without a limit could run out of stack on 100000 levels.
    WriteFile(dir.Path("deep_script.json"), std::string(100000, '[') + std::string(100000, ']'));
    std::string deepest;  // the pointer of the list one level past the limit
    // The outermost list has the empty pointer and is level 1, so each "/0" goes one level deeper:
    // 63 of them reach level 64, the last one allowed, and 64 of them reach level 65.
    for (int i = 0; i < 64; ++i) deepest += "/0";
    // Here the message is the whole of stderr apart from the help hint, not a piece of it as in
    // BadCase.
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--input", data + "/script_float_huge.json"},
         data + "/script_float_huge.json: /0/joystick/0: expected a number within +-3.4e38, got "
                "1e+39"},
        {{"--input", data + "/script_axis_huge.json"},
         data + "/script_axis_huge.json: /0/axis/Horizontal: expected a number within +-3.4e38, "
                "got 1e+308"},
        {{"--input", dir.Path("deep_script.json")},
         dir.Path("deep_script.json") + ": " + deepest +
             ": nested more than 64 levels deep (objects and lists together)"},
        {{"--seed", "-1"},
         "--seed: expected a whole number from 0 to 18446744073709551615, got \"-1\""},
        {{"--seed", "18446744073709551616"},
         "--seed: expected a whole number from 0 to 18446744073709551615, got "
         "\"18446744073709551616\""},
        {{"--seed", "1e3"},
         "--seed: expected a whole number from 0 to 18446744073709551615, got \"1e3\""},
        {{"--seed", "0x10"},
         "--seed: expected a whole number from 0 to 18446744073709551615, got \"0x10\""},
        {{"--seed", ""},
         "--seed: expected a whole number from 0 to 18446744073709551615, got \"\""},
    };
    // The seed rows surround the unsigned 64-bit range: -1 would wrap to the largest value and
    // 18446744073709551616 (2^64) to 0 if they were converted carelessly. "1e3" and "0x10" do
    // denote numbers, but only plain decimal digits are taken. The two script values fit a double
    // and overflow a float, so a check for a finite double alone would let them through.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Result r = RunSim(dir, c.args);
        EXPECT_EQ(r.code, 2);
        EXPECT_EQ(MessageLines(r.err), std::vector<std::string>{c.message});
    }
    // The whole range of seeds is taken.
    EXPECT_EQ(RunSim(dir, {"--seed", "18446744073709551615", "--frames", "1"}).code, 0);

    // A stored value past the integers the game keeps.
    Result prefs = RunCli({"prefs", "--prefs", data + "/prefs_out_of_range.json", "list"});
    EXPECT_EQ(prefs.code, 2);
    EXPECT_NE(prefs.err.find("/Level: expected an integer from -2147483648 to 2147483647, got "
                             "99999999999"),
              std::string::npos)
        << prefs.err;
}

// A level whose navigation would cost more than a bake may is refused by `check` and at load,
// with the objects that stretch it, before anything runs.
TEST(BadInputFiles, ALevelTooLargeToBakeIsRefusedAtCheckAndAtLoad) {
    TempDir dir;
    const std::string assets = std::string(HS_TEST_DATA) + "/scene/assets";
    const std::string file = assets + "/bad/nav_far_1e9.json";
    // Along z the level spans about 1e9 units, and 1e9 / 0.15 is roughly 6.67e9 cells, past both
    // the limit per side and the total. The other side is ordinary: 134 cells of 0.15 are about 20
    // units. The text names just the two objects at the ends of the long axis.
    const std::string message =
        "bad/nav_far_1e9.json: navigation: the level is too large to bake: its footprint needs "
        "134 x 6666666402 cells of 0.15 (limit 4194304 cells, 65535 a side); stretched along z by "
        "Level/Ground (z -10) and Level/Far (z 1e+09); bring them closer or raise "
        "NavMeshBuildSettings.cellSize";
    Result check = RunCli({"check", "--assets", assets, file});
    EXPECT_EQ(check.code, 2);
    EXPECT_EQ(MessageLines(check.err), std::vector<std::string>{message});
    Result navbake = RunCli({"navbake", "--assets", assets, file});
    EXPECT_EQ(navbake.code, 2);
    EXPECT_EQ(MessageLines(navbake.err), std::vector<std::string>{message});
    Result sim = RunCli({"sim", "--assets", assets, "--scene", file, "--prefs",
                         dir.Path("prefs.json"), "--trace", dir.Path("t.jsonl"), "--quiet"});
    EXPECT_EQ(sim.code, 2);
    // Only searched for in the output of `sim`, whereas `check` and `navbake` must print this line
    // and nothing else.
    EXPECT_NE(sim.err.find(message), std::string::npos) << sim.err;
    // The scene lies in the shared test data, so a mesh written beside it would outlast the test
    // and could change later runs.
    EXPECT_FALSE(std::filesystem::exists(assets + "/bad/nav_far_1e9.navmesh"));
}

// Names holding control characters (from a file or the command line) are shown escaped, so
// every message stays on one line.
TEST(BadInputFiles, ControlCharactersInNamesAreEscaped) {
    TempDir dir;
    // The file name holds a real newline and a real escape byte; the hex escape ends at the dot,
    // which is not a hex digit.
    const std::string name = dir.Path("line\nbreak\x1b.json");
    WriteFile(
        name,
        R"({ "objects": [{ "name": "A\u001b[2J", "components": { "CliProbe": { "speed": "x" } } }] })");
    Result r = RunCli({"check", "--assets", AssetsDir(), name});
    EXPECT_EQ(r.code, 2);
    const std::vector<std::string> lines = MessageLines(r.err);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_NE(lines[0].find("line\\nbreak\\u001b.json"), std::string::npos) << lines[0];
    // The same path now holds a valid, empty scene, so the success report on stdout is held to one
    // line as well.
    WriteFile(name, R"({ "objects": [] })");
    Result ok = RunCli({"check", "--assets", AssetsDir(), name});
    EXPECT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(MessageLines(ok.out).size(), 1u) << ok.out;
    // Here the newline comes from an unknown option, so the message about the command line itself
    // must escape it too.
    Result option = RunCli({"sim", "--bo\ngus"});
    EXPECT_EQ(option.code, 2);
    EXPECT_EQ(MessageLines(option.err).size(), 1u) << option.err;
}
