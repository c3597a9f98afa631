// `heelsquad sim` end to end: a tiny build run through the real world loop, observed through
// the trace, watches, the dump, the summary and the stored preferences.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/autopilot.h"
#include "cli/commands.h"
#include "engine/core/checked_output.h"
#include "engine/engine.h"
#include "tests/support/child_process.h"
#include "tests/support/cli_test_support.h"
#include "tests/support/test_component.h"

using namespace hs;
using namespace cli_test;

namespace {

// Reacts to every kind of input the script can give and reaches every service the trace hooks.
struct CliProbe : Component {
    // The player in the probe scene overrides this with 2. The distance it walks in the script
    // test and the value in the dump test both depend on that.
    float speed = 1;   // units per second along the joystick
    float jitter = 0;  // random vertical shake per frame (shows the seed at work)
    // The probe never reads this itself. It gives the dump a reference field to write.
    Ref<GameObject> target;
    float mouseX = 0;
    bool fire = false;
    bool mouseHeld = false;
    // Counted per component, so the first Bump on Player and the first on StartButton both log
    // "bump 1".
    int bumps = 0;

    // Copies the frame's input into plain fields, which is how watches get to see it. The
    // joystick's y moves the probe along world z. At speed 2 with a full push, one frame of 1/60 s
    // moves it 1/30 of a unit.
    void Update() override {
        Input& in = world().input();
        Vector2 j = in.joystick();
        Vector3 p = transform().position() + Vector3(j.x, 0, j.y) * speed * time().deltaTime;
        // The height is replaced, not added to, so the shake stays within `jitter` of zero and
        // cannot drift. With jitter 0 the probe draws no random number and leaves the world's
        // sequence as it was.
        if (jitter > 0) p.y = world().random().Range(-jitter, jitter);
        transform().SetPosition(p);
        mouseX = in.GetAxis("Mouse X");
        fire = in.GetButton("Fire3");
        mouseHeld = in.GetMouseButton(1);
    }
    void Bump() {
        ++bumps;
        world().log().Info("bump " + std::to_string(bumps) + " on " + gameObject().name);
    }
    // Sends two events per call, so tests can count calls by counting event lines. The second one
    // is what the summary reports as the outcome. Initialize is skipped when the service is
    // already running, which lets Win be called more than once.
    void Win() {
        IAnalytics& a = *world().services.analytics;
        if (!a.IsInitialized()) a.Initialize();
        a.NewDesignEvent("Level_1:Start");
        a.NewDesignEvent("Level_1:Complete");
    }
    // Sets only four fields of the pattern. The trace must still write all nine, the rest with
    // their defaults.
    void Buzz() {
        HapticPattern p;
        p.intensity = 0.3f;
        p.sharpness = 0.7f;
        p.duration = 0.1f;
        p.host = gameObject().Path();
        world().services.haptics->ContinuousHaptic(p);
    }
    // The value 7 differs from the 2 some tests store beforehand, so finding 7 in the file proves
    // that a run happened and was saved.
    void Store() { world().services.prefs->SetInt("Level", 7); }
    void Complain() { world().log().Warning("something looks odd"); }
    // Asks for build index 1, the scene named "second". The load takes place at the end of the
    // calling frame: called before frame 8, it shows as a scene line at frame 8.
    void Next() { world().LoadScene(1); }
};

// Registered for scene "second" only: proves the runner picks a game's autopilot by scene.
class SecondSceneAutopilot : public Autopilot {
  public:
    // Logs on the first call only. The flag belongs to the instance, so a newly made autopilot
    // would log again.
    void Frame(World& world) override {
        if (!said_) world.log().Info("second-scene autopilot is driving");
        said_ = true;
    }

  private:
    bool said_ = false;
};

// The lambda is called on the spot, so registration happens while the program's statics are set up
// and no test has to ask for it. The bool only gives that call a place to stand. The predicate
// goes by scene name, so "probe" does not match and gets the generic autopilot.
[[maybe_unused]] const bool kAutopilotRegistered = [] {
    RegisterAutopilot(
        "cli-test-second", [](World& w) { return w.GetActiveScene().name == "second"; },
        [](World&) { return std::make_unique<SecondSceneAutopilot>(); });
    return true;
}();

}  // namespace

// These strings are the names that scripts, watches, button bindings and the dump use. Changing
// one breaks each fixture and test that spells it, while renaming only the C++ member does not.
HS_TEST_COMPONENT(CliProbe) {
    t.field("speed", &CliProbe::speed);
    t.field("jitter", &CliProbe::jitter);
    t.field("target", &CliProbe::target);
    t.field("mouseX", &CliProbe::mouseX);
    t.field("fire", &CliProbe::fire);
    t.field("mouseHeld", &CliProbe::mouseHeld);
    t.field("bumps", &CliProbe::bumps);
    t.op("Bump", &CliProbe::Bump);
    t.op("Win", &CliProbe::Win);
    t.op("Buzz", &CliProbe::Buzz);
    t.op("Store", &CliProbe::Store);
    t.op("Complain", &CliProbe::Complain);
    t.op("Next", &CliProbe::Next);
}

namespace {

// Points --prefs into the temporary directory, so a test never touches stored preferences outside
// it. Two runs with the same `dir` share that file. --quiet is always in the list, and the tests
// that want the summary rely on finding it there to take it out.
std::vector<std::string> SimArgs(const TempDir& dir, std::vector<std::string> extra) {
    std::vector<std::string> args = {
        "sim", "--assets", AssetsDir(), "--prefs", dir.Path("prefs.json"), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Keeps the trace's order, so index 0 is the first line of that type to be written. Each line must
// carry a `type`.
std::vector<Json> OfType(const std::vector<Json>& lines, const std::string& type) {
    std::vector<Json> out;
    for (const Json& l : lines)
        if (l["type"] == type) out.push_back(l);
    return out;
}

// Returns whole lines, so the frame can be checked as well as the value. A watch writes its
// starting value and then one line per change: two lines mean one change. The type is tested first
// because other kinds of line have no `path`.
std::vector<Json> Watches(const std::vector<Json>& lines, const std::string& path) {
    std::vector<Json> out;
    for (const Json& l : lines)
        if (l["type"] == "watch" && l["path"] == path) out.push_back(l);
    return out;
}

// Gives the keys in the order they stand in the line, which lets a plain vector comparison check
// the field order too.
std::vector<std::string> Keys(const Json& line) {
    std::vector<std::string> keys;
    for (auto& [k, v] : line.items()) keys.push_back(k);
    return keys;
}

}  // namespace

TEST(SimRun, SameInputsAndSeedGiveByteIdenticalTraces) {
    TempDir dir;
    // Returns the trace as raw text. Comparing bytes instead of parsed JSON also catches a change
    // in key order or in how a number is written.
    auto run = [&](const std::string& trace, const std::string& seed) {
        Result r =
            RunCli(SimArgs(dir, {"--seconds", "3", "--seed", seed, "--autopilot", "--input",
                                 FixtureDir() + "/script_good.json", "--watch", "Shaker:position",
                                 "--watch", "CliProbe.bumps", "--trace", dir.Path(trace)}));
        EXPECT_EQ(r.code, 0) << r.err;
        return ReadFile(dir.Path(trace));
    };
    // Two runs with seed 5 and one with seed 6. Three seconds are 180 frames, so a shaker that
    // moves each frame gives well over the 100 lines asked for below.
    std::string a = run("a.jsonl", "5"), b = run("b.jsonl", "5"), c = run("c.jsonl", "6");
    EXPECT_GT(std::count(a.begin(), a.end(), '\n'), 100);  // the shaker moves every frame
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);  // the seed drives the world's random numbers
}

TEST(SimRun, ScriptActionsRunBeforeTheirFrameAndShowInWatches) {
    TempDir dir;
    std::string trace = dir.Path("t.jsonl");
    Result r = RunCli(
        SimArgs(dir, {"--seconds", "2", "--input", FixtureDir() + "/script_good.json", "--trace",
                      trace, "--watch", "CliProbe.mouseX", "--watch", "Player:CliProbe.fire",
                      "--watch", "Player:CliProbe.mouseHeld", "--watch",
                      "Canvas/StartButton:CliProbe.bumps", "--watch", "Player:position"}));
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> lines = ReadJsonLines(trace);

    // Every action gives a call line, at the frame it ran before; `at` 0.5 s is frame 31.
    std::vector<Json> calls = OfType(lines, "call");
    // The counts, indexes and frames from here on mirror script_good.json. Adding, removing or
    // moving an action there shifts them.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0]["frame"], 10);
    EXPECT_EQ(calls[0]["action"],
              Json::parse(R"({"frame":10,"axis":{"Mouse X":0.5,"Mouse Y":-0.25}})"));
    EXPECT_EQ(calls[4]["action"]["call"], "Canvas/StartButton:CliProbe.Bump");
    // Finds the first joystick action by its key, since its place in the list does not matter
    // here.
    auto joystick = std::find_if(calls.begin(), calls.end(),
                                 [](const Json& c) { return c["action"].contains("joystick"); });
    ASSERT_NE(joystick, calls.end());
    // Frame n starts at (n - 1)/60 s, so 0.5 s is the start of frame 31, after 30 full frames.
    EXPECT_EQ((*joystick)["frame"], 31);
    EXPECT_DOUBLE_EQ((*joystick)["rt"].get<double>(), 0.5);  // the start of frame 31

    // The axis is read in the frame the action preceded.
    std::vector<Json> mouseX = Watches(lines, "CliProbe.mouseX");
    ASSERT_EQ(mouseX.size(), 2u);
    EXPECT_EQ(mouseX[0]["value"], 0);
    EXPECT_EQ(mouseX[1]["frame"], 10);
    EXPECT_EQ(mouseX[1]["value"], 0.5);

    std::vector<Json> fire = Watches(lines, "Player:CliProbe.fire");
    // The starting value, then the press and the release.
    ASSERT_EQ(fire.size(), 3u);
    EXPECT_EQ(fire[1]["frame"], 20);
    EXPECT_EQ(fire[1]["value"], true);
    EXPECT_EQ(fire[2]["frame"], 25);
    EXPECT_EQ(fire[2]["value"], false);

    std::vector<Json> held = Watches(lines, "Player:CliProbe.mouseHeld");
    // No third line: the button is still held when the run ends.
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[1]["frame"], 40);

    // "CliProbe.Bump" went to the first active CliProbe (Player), the path form to the button.
    std::vector<Json> bumps = Watches(lines, "Canvas/StartButton:CliProbe.bumps");
    ASSERT_EQ(bumps.size(), 2u);
    EXPECT_EQ(bumps[1]["frame"], 30);
    EXPECT_EQ(bumps[1]["value"], 1);
    std::vector<Json> logs = OfType(lines, "log");
    ASSERT_GE(logs.size(), 2u);
    EXPECT_EQ(logs[0]["text"], "bump 1 on Player");
    EXPECT_EQ(logs[1]["text"], "bump 1 on StartButton");
    // Cause before effect: the call line comes before the log line it caused.
    auto pos = [&](const Json& l) {
        // Finds a line by comparing all of it, so of two identical lines it would give the first.
        // Frame and text keep the ones compared here apart.
        return std::find(lines.begin(), lines.end(), l) - lines.begin();
    };
    EXPECT_LT(pos(calls[3]), pos(logs[0]));

    // Joystick [1, 0] from 0.5 s to 1 s at speed 2: the player walks 1 unit along x and stops.
    std::vector<Json> position = Watches(lines, "Player:position");
    ASSERT_GE(position.size(), 2u);
    EXPECT_EQ(position.front()["frame"], 0);
    // The push acts in frames 31 to 60: 30 frames of 2/60 of a unit make 1. The tolerance covers
    // the rounding of the summed steps.
    EXPECT_NEAR(position.back()["value"][0].get<double>(), 1.0, 1e-3);
    EXPECT_LE(position.back()["frame"].get<int>(), 61);
}

TEST(SimRun, TraceLinesCarryTheirFieldsInTheDocumentedOrder) {
    TempDir dir;
    std::string trace = dir.Path("t.jsonl"), script = dir.Path("s.json");
    // Between them the actions produce each kind of line checked below. Each has a frame of its
    // own, so a result can be traced to its cause by frame number. The two with targets that do
    // not exist give the error lines. Next comes last because it replaces the scene.
    WriteFile(script, R"([
        {"frame": 2, "call": "CliProbe.Win"},
        {"frame": 3, "call": "CliProbe.Buzz"},
        {"frame": 4, "call": "CliProbe.Store"},
        {"frame": 5, "call": "CliProbe.Complain"},
        {"frame": 6, "call": "Nowhere:CliProbe.Bump"},
        {"frame": 7, "press": "Canvas/Nope"},
        {"frame": 8, "call": "CliProbe.Next"}
    ])");
    Result r = RunCli(SimArgs(
        dir, {"--frames", "20", "--input", script, "--trace", trace, "--watch", "Target:active"}));
    ASSERT_EQ(r.code, 0) << r.err;  // missing targets are reported, the run goes on
    std::vector<Json> lines = ReadJsonLines(trace);
    using Names = std::vector<std::string>;
    const Names head = {"frame", "t", "rt", "type"};
    // A type with no lines must fail here, since the loop alone would pass on an empty list. The
    // ASSERT leaves only this lambda, so the remaining types are still checked.
    auto expectKeys = [&](const std::string& type, Names tail) {
        std::vector<Json> of = OfType(lines, type);
        ASSERT_FALSE(of.empty()) << type;
        Names want = head;
        want.insert(want.end(), tail.begin(), tail.end());
        for (const Json& l : of) EXPECT_EQ(Keys(l), want) << l.dump();
    };
    expectKeys("scene", {"index", "name"});
    expectKeys("event", {"id"});
    expectKeys("log", {"level", "text"});
    expectKeys("haptic", {"intensity", "sharpness", "duration", "fallback", "host",
                          "rumbleControllers", "controllerNumber", "threaded", "fullIntensity"});
    expectKeys("prefs", {"key", "value"});
    expectKeys("watch", {"path", "value"});
    expectKeys("call", {"action"});
    expectKeys("error", {"text"});

    std::vector<Json> scenes = OfType(lines, "scene");
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[0],
              Json::parse(R"({"frame":0,"t":0,"rt":0,"type":"scene","index":0,"name":"probe"})"));
    EXPECT_EQ(scenes[1]["frame"], 8);  // loaded at the end of frame 8
    EXPECT_EQ(scenes[1]["index"], 1);
    EXPECT_EQ(scenes[1]["name"], "second");
    EXPECT_DOUBLE_EQ(scenes[1]["rt"].get<double>(), 0.133333);  // 8/60, to 6 decimals

    std::vector<Json> haptic = OfType(lines, "haptic");
    // Widened to double, 0.3f is 0.30000001192..., which does not equal 0.3. The check holds only
    // if the trace writes the float's short decimal form.
    EXPECT_EQ(haptic[0]["intensity"], 0.3);  // float fields written as typed
    EXPECT_EQ(haptic[0]["fallback"], "light impact");
    EXPECT_EQ(haptic[0]["host"], "Player");
    EXPECT_EQ(OfType(lines, "prefs")[0]["value"], 7);
    EXPECT_EQ(OfType(lines, "event")[1]["id"], "Level_1:Complete");

    std::vector<Json> errors = OfType(lines, "error");
    // One for the missing call target and one for the missing button. Neither stops the script,
    // since the action of frame 8 still loads the next scene.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["frame"], 6);
    EXPECT_EQ(errors[0]["text"], "call \"Nowhere:CliProbe.Bump\": no object at Nowhere");
    EXPECT_EQ(errors[1]["frame"], 7);
    EXPECT_NE(errors[1]["text"].get<std::string>().find("Canvas/Nope"), std::string::npos);
    // Errors and warnings reach stderr even with --quiet, with their frame in front.
    EXPECT_NE(r.err.find("frame 6 error: call \"Nowhere:CliProbe.Bump\""), std::string::npos);
    EXPECT_NE(r.err.find("frame 5 warning: something looks odd"), std::string::npos);

    // The watched object went away with its scene: a null line at the frame of the load.
    std::vector<Json> target = Watches(lines, "Target:active");
    ASSERT_EQ(target.size(), 2u);
    EXPECT_EQ(target[0]["value"], true);
    EXPECT_EQ(target[1]["frame"], 8);
    EXPECT_TRUE(target[1]["value"].is_null());
}

TEST(SimRun, SummaryTellsSceneOutcomeEventsAndTime) {
    TempDir dir;
    std::string script = dir.Path("s.json");
    // Each action feeds a part of the summary: Win the outcome and the two design events, Complain
    // the one warning, Next the second scene. The action at 5 s lies beyond the 1 s run, which
    // makes it 3 of 4 reached.
    WriteFile(script,
              R"([{"frame": 1, "call": "CliProbe.Win"}, {"frame": 2, "call": "CliProbe.Complain"},
                          {"frame": 3, "call": "CliProbe.Next"}, {"at": 5, "call": "CliProbe.Next"}])");
    std::vector<std::string> args = SimArgs(dir, {"--seconds", "1", "--input", script});
    // --quiet would suppress the summary under test. The erase needs the flag to be present, which
    // SimArgs guarantees.
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    Result r = RunCli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("0 probe -> 1 second (2 loaded; last: 1 second)"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("outcome:   Level_1:Complete"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("input:     3 of 4 actions reached (the rest come after the end"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("2 design events"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1 warning, 0 errors"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("1.000 s game, 1.000 s real, 60 frames"), std::string::npos) << r.out;
    // The speed depends on the machine, so only the wording is checked, not the number.
    EXPECT_NE(r.out.find("x real time"), std::string::npos) << r.out;
}

TEST(SimRun, TraceToStdoutKeepsTheSummaryOnStderr) {
    TempDir dir;
    std::vector<std::string> args = SimArgs(dir, {"--frames", "3", "--trace", "-"});
    args.erase(std::find(args.begin(), args.end(), "--quiet"));
    Result r = RunCli(args);
    ASSERT_EQ(r.code, 0) << r.err;
    // rfind with position 0 matches only at the start, so this asks whether the output begins with
    // the scene line, compact and with times written as 0.0. Nothing may be printed before it.
    EXPECT_EQ(
        r.out.rfind(R"({"frame":0,"t":0.0,"rt":0.0,"type":"scene","index":0,"name":"probe"})", 0),
        0u)
        << r.out;
    // The summary moves to stderr so that stdout holds nothing but JSON lines for whoever reads
    // the trace.
    EXPECT_EQ(r.out.find("outcome:"), std::string::npos);
    EXPECT_NE(r.err.find("outcome:   none"), std::string::npos);
}

TEST(SimRun, AutopilotOfTheSceneIsPickedAfterEachLoad) {
    TempDir dir;
    std::string trace = dir.Path("t.jsonl"), script = dir.Path("s.json");
    WriteFile(script, R"([{"frame": 30, "call": "CliProbe.Next"}])");
    Result r = RunCli(SimArgs(dir, {"--seconds", "1", "--autopilot", "--input", script, "--trace",
                                    trace, "--watch", "Player:position"}));
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> lines = ReadJsonLines(trace);
    // The generic autopilot steers the player (no registered one matches "probe").
    std::vector<Json> position = Watches(lines, "Player:position");
    ASSERT_GE(position.size(), 3u);
    // Takes the line before the last, because the last can stem from the scene change at frame 30
    // and hold null instead of a position. Index 2 is z, the axis the joystick's y drives.
    EXPECT_GT(std::abs(position[position.size() - 2]["value"][2].get<double>()), 0.1);
    // It pressed the start button once, before the first frame.
    std::vector<Json> events = OfType(lines, "event");
    // One press runs Win once, and Win sends two events. A second press would make it four.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["id"], "Level_1:Complete");
    EXPECT_EQ(events[1]["frame"], 1);
    // After the load of "second" the registered autopilot drives, from the next frame.
    std::vector<Json> logs = OfType(lines, "log");
    // The second scene runs from frame 31 to 60. A single line therefore also shows that one
    // autopilot instance is kept from frame to frame, as a fresh one would log again.
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]["text"], "second-scene autopilot is driving");
    EXPECT_EQ(logs[0]["frame"], 31);
}

TEST(SimRun, DumpHoldsEveryObjectWithItsReflectedFields) {
    TempDir dir;
    std::string dump = dir.Path("dump.json");
    Result r = RunCli(SimArgs(dir, {"--frames", "2", "--dump", dump}));
    ASSERT_EQ(r.code, 0) << r.err;
    Json doc = Json::parse(ReadFile(dump));
    EXPECT_EQ(doc["frame"], 2);
    EXPECT_EQ(doc["scene"], Json::parse(R"({"index":0,"name":"probe"})"));
    std::vector<std::string> paths;
    for (const Json& o : doc["objects"]) paths.push_back(o["path"]);
    // Parents come before their children, and inactive objects are listed too. The checks below
    // pick objects by their index in this list, so a new object in the probe scene can shift them.
    EXPECT_EQ(paths,
              (std::vector<std::string>{"Player", "Canvas", "Canvas/StartButton",
                                        "Canvas/LockedButton", "Hidden", "Target", "Shaker"}));
    const Json& player = doc["objects"][0];
    EXPECT_EQ(player["tag"], "Player");
    EXPECT_EQ(player["layer"], 3);
    // Must be an ASSERT, as the lines below index the first component.
    ASSERT_EQ(player["components"].size(), 1u);
    EXPECT_EQ(player["components"][0]["type"], "CliProbe");
    const Json& fields = player["components"][0]["fields"];
    // `enabled` is not among the fields the probe registers itself, yet it is dumped with them.
    EXPECT_EQ(fields["enabled"], true);
    EXPECT_EQ(fields["speed"], 2);
    EXPECT_EQ(fields["jitter"], 0);
    EXPECT_EQ(fields["target"], "Target");  // references dump as the object's path

    const Json& button = doc["objects"][2]["components"][0];
    EXPECT_EQ(button["type"], "Button");
    // A binding names its target by path, like other references. This one is why pressing the
    // button gives the events of Player's Win.
    EXPECT_EQ(
        button["fields"]["onClick"],
        Json::parse(R"([{"target": "Player", "component": "CliProbe", "operation": "Win"}])"));

    // Hidden sits at the root with no parent to switch it off, so its own flag alone decides both
    // values.
    const Json& hidden = doc["objects"][4];
    EXPECT_EQ(hidden["active"], false);
    EXPECT_EQ(hidden["activeInHierarchy"], false);
    const Json& target = doc["objects"][5];
    EXPECT_EQ(target["position"], Json::parse("[1, 2, 3]"));
    EXPECT_EQ(target["rotation"], Json::parse("[0, 90, 0]"));
    EXPECT_EQ(target["scale"], Json::parse("[2, 2, 2]"));
    // An object without components has an empty list, not a missing key.
    EXPECT_EQ(target["components"], Json::array());
}

TEST(SimRun, PreferencesStoredByTheGameAreSavedAtTheEnd) {
    TempDir dir;
    std::string script = dir.Path("s.json");
    WriteFile(script, R"([{"frame": 1, "call": "CliProbe.Store"}])");
    Result r = RunCli(SimArgs(dir, {"--frames", "2", "--input", script}));
    ASSERT_EQ(r.code, 0) << r.err;
    // Reads the value back with a second command, so it must have gone through the file.
    Result get = RunCli({"prefs", "get", "Level", "--prefs", dir.Path("prefs.json")});
    EXPECT_EQ(get.code, 0) << get.err;
    EXPECT_EQ(get.out, "7\n");
}

TEST(SimRun, DamagedOrUnwritablePreferencesAreReportedAndTheRunGoesOn) {
    TempDir dir;
    std::string script = dir.Path("s.json");
    WriteFile(script, R"([{"frame": 1, "call": "CliProbe.Store"}])");

    // JSON cut off in the middle. The run warns, starts without the stored values and at the end
    // replaces the file with a whole one.
    WriteFile(dir.Path("prefs.json"), "{\"Level\": ");
    Result damaged = RunCli(SimArgs(dir, {"--frames", "2", "--input", script}));
    EXPECT_EQ(damaged.code, 0);
    EXPECT_NE(damaged.err.find("damaged preferences file"), std::string::npos) << damaged.err;
    EXPECT_EQ(Json::parse(ReadFile(dir.Path("prefs.json"))), Json::parse(R"({"Level": 7})"));

    // A regular file stands where the path below needs a directory. That makes saving fail
    // whatever rights the user has, which permission bits would not do for root.
    WriteFile(dir.Path("file"), "");
    // The arguments are spelled out because SimArgs would put in its own, writable --prefs.
    Result unwritable = RunCli({"sim", "--assets", AssetsDir(), "--quiet", "--frames", "2",
                                "--input", script, "--prefs", dir.Path("file") + "/prefs.json"});
    EXPECT_EQ(unwritable.code, 0);
    EXPECT_NE(unwritable.err.find("cannot save preferences"), std::string::npos) << unwritable.err;
}

TEST(SimRun, SceneFileRunsAsAOneSceneBuild) {
    TempDir dir;
    std::string trace = dir.Path("t.jsonl");
    Result r = RunCli(SimArgs(
        dir, {"--frames", "1", "--scene", AssetsDir() + "/scenes/second.json", "--trace", trace}));
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(OfType(ReadJsonLines(trace), "scene").at(0)["name"], "second");

    // By name the scene is looked up in the build and keeps its index 1, whereas the path above
    // makes a build of its own.
    Result byName = RunCli(SimArgs(dir, {"--frames", "1", "--scene", "second", "--trace", trace}));
    ASSERT_EQ(byName.code, 0) << byName.err;
    EXPECT_EQ(OfType(ReadJsonLines(trace), "scene").at(0)["index"], 1);
}

TEST(SimRun, PressRunsTheButtonsBoundOperationsOrSaysWhyNot) {
    TempDir dir;
    std::string trace = dir.Path("t.jsonl"), script = dir.Path("s.json");
    // One press that works and three that must not: a button that is not interactable, an active
    // object without a Button and an inactive one without a Button.
    WriteFile(script, R"([
        {"frame": 2, "press": "Canvas/StartButton"},
        {"frame": 3, "press": "Canvas/LockedButton"},
        {"frame": 4, "press": "Target"},
        {"frame": 5, "press": "Hidden"}
    ])");
    Result r = RunCli(SimArgs(dir, {"--frames", "6", "--input", script, "--trace", trace}));
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<Json> lines = ReadJsonLines(trace);
    std::vector<Json> calls = OfType(lines, "call");
    // Only the press that went through gives a call line. The refused ones show up as errors
    // instead.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["action"], Json::parse(R"({"frame": 2, "press": "Canvas/StartButton"})"));
    std::vector<Json> events = OfType(lines, "event");
    ASSERT_EQ(events.size(), 2u);  // the binding called Player's CliProbe.Win at once
    EXPECT_EQ(events[0]["frame"], 2);
    std::vector<std::string> errors;
    for (const Json& e : OfType(lines, "error")) errors.push_back(e["text"]);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "press \"Canvas/LockedButton\": the Button at Canvas/LockedButton is not "
                          "interactable",
                          "press \"Target\": no Button at Target",
                          "press \"Hidden\": no Button at Hidden"}));
}

namespace {

// Runs `heelsquad ARGS...` in-process with standard output going to descriptor `fd`, checked
// as the program checks it.
Result RunToDescriptor(const std::vector<std::string>& args, int fd) {
    // The flush comes before `err` is copied, so the text includes whatever was reported up to
    // then. `r.out` stays empty, as the output went to the descriptor, which the caller opened and
    // must close.
    std::ostringstream err;
    CheckedOutput out("standard output", fd);
    Result r;
    r.code = cli::Run(args, out, err);
    out.Flush();
    r.err = err.str();
    return r;
}

}  // namespace

TEST(SimOutputs, AnOutputThatIsAlsoAnInputIsRefusedBeforeTheRun) {
    TempDir dir;
    const std::string prefs = dir.Path("prefs.json"), script = dir.Path("s.json");
    // The script would turn this 2 into 7, so an unchanged file shows that the run never started.
    WriteFile(prefs, R"({"Level": 2})");
    WriteFile(script, R"([{"frame": 1, "call": "CliProbe.Store"}])");
    // The link and the preferences file have different names, so the refusal has to recognise the
    // same file behind two paths.
    std::filesystem::create_symlink(prefs, dir.Path("link.json"));
    const std::string scene = AssetsDir() + "/scenes/probe.json";
    const std::string sceneText = ReadFile(scene);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The message names the output at fault and the role the file already has. In the third case
    // `x` does not exist yet, so two outputs must be seen as the same without a file to compare.
    const std::vector<Case> cases = {
        {{"--trace", prefs}, "--trace " + prefs + ": cannot write: it is also the --prefs file"},
        {{"--trace", script}, "--trace " + script + ": cannot write: it is also the --input file"},
        {{"--trace", dir.Path("x"), "--dump", dir.Path("x")},
         "--dump " + dir.Path("x") + ": cannot write: it is also the --trace file"},
        {{"--dump", dir.Path("link.json")},
         "--dump " + dir.Path("link.json") + ": cannot write: it is also the --prefs file"},
        {{"--analytics", scene},
         "--analytics " + scene + ": cannot write: it is also scene 0 of the build"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--frames", "2", "--input", script};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = RunCli(SimArgs(dir, args));
        // Refused arguments exit with 2, while a write that fails during a run exits with 1, as
        // the next test shows.
        EXPECT_EQ(r.code, 2) << c.message;
        EXPECT_EQ(r.err, c.message + "\n");
    }
    EXPECT_EQ(ReadFile(prefs), R"({"Level": 2})");  // nothing ran, nothing was saved
    EXPECT_EQ(ReadFile(scene), sceneText);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x")));
    // A device may take several outputs.
    Result discarded =
        RunCli(SimArgs(dir, {"--frames", "2", "--trace", "/dev/null", "--dump", "/dev/null"}));
    EXPECT_EQ(discarded.code, 0) << discarded.err;
}

TEST(SimOutputs, AWriteFailureIsExitOneWithOneLineNamingTheOutputAndThePrefsAreSaved) {
    TempDir dir;
    const std::string script = dir.Path("s.json");
    // Store gives the run a preference to save, and Win gives the analytics output something to
    // write. Without events, /dev/full might never be written to.
    WriteFile(script,
              R"([{"frame": 1, "call": "CliProbe.Store"}, {"frame": 1, "call": "CliProbe.Win"}])");
    // The system's text for ENOSPC, the error Linux returns for each write to /dev/full.
    const std::string full = "No space left on device";
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Case> cases = {
        {{"--analytics", "/dev/full"}, "error: --analytics /dev/full: cannot write: " + full},
        {{"--dump", "/dev/full"}, "error: --dump /dev/full: cannot write: " + full},
        {{"--trace", "/dev/full"}, "error: --trace /dev/full: cannot write: " + full},
        {{"--trace", "-"}, "error: standard output: cannot write: " + full},
    };
    for (const Case& c : cases) {
        // Each case starts without the file. Otherwise the 7 saved by the case before would
        // satisfy the last check.
        std::filesystem::remove(dir.Path("prefs.json"));
        std::vector<std::string> args = {"--frames", "3", "--input", script};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const int devFull = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
        ASSERT_GE(devFull, 0);
        Result r = RunToDescriptor(SimArgs(dir, args), devFull);  // stdout on a full disk too
        ::close(devFull);
        EXPECT_EQ(r.code, 1) << c.line;
        // The whole of stderr is compared. In the first three cases stdout is full as well, but
        // nothing is written there, so it must not add a second line.
        EXPECT_EQ(r.err, c.line + "\n");
        Result get = RunCli({"prefs", "get", "Level", "--prefs", dir.Path("prefs.json")});
        EXPECT_EQ(get.out, "7\n") << c.line << ": " << get.err;
    }
}

TEST(SimOutputs, AReaderThatLeavesEndsTheRunCleanlyAndThePrefsAreSaved) {
    // By default SIGPIPE would kill the test process at the first write after the reader has left.
    // The setting is for the whole process and stays after this test.
    std::signal(SIGPIPE, SIG_IGN);  // as the program does: a closed pipe is a failed write
    TempDir dir;
    const std::string script = dir.Path("s.json");
    WriteFile(script, R"([{"frame": 1, "call": "CliProbe.Store"}])");
    int ends[2];
    // Checked before the thread starts, since returning with an unjoined std::thread would
    // terminate the process.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // Reads like `head`: stops and closes the pipe once it has the line it wanted.
    std::thread reader([fd = ends[0]] {
        // Collects all the text read so far, because the words looked for may be split between two
        // reads.
        std::string seen;
        char buffer[4096];
        while (seen.find("\"type\":\"prefs\"") == std::string::npos) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // 0 means that the write end was closed and a negative value that the read failed.
            // Either way nothing more will come, and going on would loop forever.
            if (n <= 0) break;
            seen.append(buffer, static_cast<size_t>(n));
        }
        ::close(fd);
    });
    // --quiet is left out because the `stopped:` line is checked below. A million frames keep the
    // run going until the reader has left.
    std::vector<std::string> args = {
        "sim",      "--assets", AssetsDir(), "--prefs", dir.Path("prefs.json"),
        "--frames", "1000000",  "--input",   script,    "--trace",
        "-"};
    Result r = RunToDescriptor(args, ends[1]);
    ::close(ends[1]);
    // The write end is closed by now, so a reader still waiting for its line gets end of file and
    // the join returns.
    reader.join();
    EXPECT_EQ(r.code, 0) << r.err;
    // A reader that leaves is a normal end, unlike the full disk above: exit 0 and no error line,
    // with only the summary telling where the run stopped.
    EXPECT_EQ(r.err.find("error: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("stopped:   at frame "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("1000000 frames"), std::string::npos) << r.err;
    EXPECT_EQ(RunCli({"prefs", "get", "Level", "--prefs", dir.Path("prefs.json")}).out, "7\n");
}

TEST(SimOutputs, TheProgramReportsAClosedOrFullStandardOutputAndSurvivesHead) {
    TempDir dir;
    const std::vector<std::string> args = {
        "sim", "--prefs", dir.Path("prefs.json"), "--frames", "3", "--quiet", "--trace", "-"};
    // Runs the real program as a child process, since a closed stdout and the handling of SIGPIPE
    // belong to the process as a whole.
    ChildResult closed = RunChild(args, ChildStdout::Closed());
    EXPECT_EQ(closed.code, 1);
    EXPECT_EQ(closed.err, "error: standard output: cannot write: Bad file descriptor\n");
    ChildResult full = RunChild(args, ChildStdout::ToFile("/dev/full"));
    EXPECT_EQ(full.code, 1);
    EXPECT_EQ(full.err, "error: standard output: cannot write: No space left on device\n");

    // `heelsquad sim --build shooter.json --trace - | head -1`: the shooter stores its
    // settings at start; the run ends at once, cleanly, instead of dying of SIGPIPE.
    int ends[2];
    // O_CLOEXEC keeps the read end out of the child. If the child held a copy, the pipe would
    // still have a reader after the close below and its writes would never fail.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    Child run({"sim", "--build", "shooter.json", "--prefs", dir.Path("shooter.json"), "--frames",
               "1000000", "--trace", "-"},
              ChildStdout::ToDescriptor(ends[1]));
    ::close(ends[1]);
    std::string seen;  // like `head`, reads until it has the lines it wants
    char buffer[4096];
    // Waits for a stored preference, not just the first line, so the settings are known to be set
    // before the pipe closes and the last check can expect them on disk.
    while (seen.find("\"type\":\"prefs\"") == std::string::npos) {
        const ssize_t n = ::read(ends[0], buffer, sizeof buffer);
        // Reached if the child ends early. The parent has closed its own copy of the write end, so
        // the read returns 0 instead of blocking.
        if (n <= 0) break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    ::close(ends[0]);
    // A child killed by SIGPIPE would not report 0.
    EXPECT_EQ(run.Wait(), 0) << run.err();
    EXPECT_NE(run.err().find("stopped:   at frame "), std::string::npos) << run.err();
    EXPECT_EQ(
        RunCli({"prefs", "get", "Vibration_Allowed", "--prefs", dir.Path("shooter.json")}).out,
        "1\n");
}
