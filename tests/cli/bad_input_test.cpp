// Bad input to `heelsquad sim` stops it before the run with status 2 and a message that names
// the file and the place in it; nothing is half-written and nothing crashes.
#include <gtest/gtest.h>

#include "tests/cli/cli_test_support.h"

using namespace cli_test;

namespace {

struct BadCase {
    const char* what;
    std::vector<std::string> args;      // after "sim --assets ... --prefs ... --quiet"
    std::vector<std::string> messages;  // each must appear on stderr
};

Result RunSim(const TempDir& dir, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {
        "sim", "--assets", AssetsDir(), "--prefs", dir.Path("prefs.json"), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCli(args);
}

}  // namespace

TEST(SimBadInput, EveryProblemExitsTwoWithFileAndPlace) {
    const std::string data = FixtureDir();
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
        TempDir dir;
        Result r = RunSim(dir, c.args);
        EXPECT_EQ(r.code, 2) << c.what << "\n" << r.err;
        for (const std::string& m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos)
                << c.what << ": wanted\n  " << m << "\ngot\n"
                << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

TEST(SimBadInput, NoCommandOrUnknownCommandIsBadInputAndHelpIsNot) {
    EXPECT_EQ(RunCli({}).code, 2);
    EXPECT_EQ(RunCli({"fly"}).code, 2);
    Result help = RunCli({"--help"});
    EXPECT_EQ(help.code, 0);
    for (const char* command : {"sim", "check", "prefs"})
        EXPECT_NE(help.out.find(command), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("heelsquad COMMAND --help"), std::string::npos) << help.out;
    Result simHelp = RunCli({"sim", "--help"});
    EXPECT_EQ(simHelp.code, 0);
    EXPECT_NE(simHelp.out.find("--autopilot"), std::string::npos);
    // Every command's options at once.
    Result all = RunCli({"--help-all"});
    EXPECT_EQ(all.code, 0);
    for (const char* option : {"--autopilot", "--screenshot", "--assets", "reset", "--force"})
        EXPECT_NE(all.out.find(option), std::string::npos) << option;
}

TEST(SimBadInput, AMalformedScriptStopsBeforeAnythingIsWritten) {
    TempDir dir;
    Result r = RunSim(dir, {"--input", FixtureDir() + "/script_bad.json", "--trace",
                            dir.Path("t.jsonl"), "--dump", dir.Path("d.json")});
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("t.jsonl")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("d.json")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("prefs.json")));
}
