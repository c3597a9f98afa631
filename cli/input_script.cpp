/*
 * Reads an input script, a JSON list of timed actions, and carries the actions out on a World.
 * LoadInputScript reads the file and hands the document to ParseInputScript, where a Checker
 * collects the problems of the whole list before a ScriptError is thrown, so a caller gets either
 * every action or none. ScheduleActions then turns times into frame numbers and sorts by frame,
 * and must run before a by-time action's frame is used. ApplyAction performs one action and
 * returns an empty string, or the reason it could not be done.
 */
#include "cli/input_script.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/object_paths.h"
#include "engine/core/input_file.h"
#include "engine/core/json_reader.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"

namespace hs::cli {

namespace {

// Entry counts how many of these keys an entry holds, and Action has a branch for each. A new
// action needs its key here, in kActionList for the messages, and in Action.
const char* const kActionKeys[] = {"joystick", "axis", "hold",  "release", "mouse",
                                   "press",    "call", "click", "drag"};
const char* const kActionList = "joystick, axis, hold, release, mouse, press, call, click, drag";

// Escapes a key for use in a JSON Pointer, where "/" separates the parts and "~" starts an escape:
// "a/b~c" becomes "a~1b~0c". Going character by character keeps the "~" of an added escape from
// being escaped again.
std::string PointerToken(const std::string& key) {
    std::string out;
    for (char ch : key) {
        if (ch == '~')
            out += "~0";
        else if (ch == '/')
            out += "~1";
        else
            out += ch;
    }
    return out;
}

// A number a float can hold (a larger one would turn into infinity).
bool IsFloat(const Json& v) {
    return v.is_number() && std::fabs(v.get<double>()) <= std::numeric_limits<float>::max();
}

// The most problems a script reports: past that the rest are counted, not listed.
constexpr size_t kMaxProblemsShown = 20;

std::string JoinNames(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// Checks entries one by one and notes each problem with its place instead of stopping at the
// first. window_ tells whether click and drag may be used. Its methods fill in a ScriptAction even
// when a part of it is wrong; Entry decides afterwards whether it is kept.
class Checker {
  public:
    Checker(const std::string& label, bool window) : label_(label), window_(window) {}
    // An empty pointer means the whole document and is left out. Otherwise a line reads like
    // "run.json: /2/at: expected seconds ...", where 2 counts from 0.
    void Problem(const std::string& pointer, const std::string& text) {
        problems_.push_back(label_ + ": " + (pointer.empty() ? "" : pointer + ": ") + text);
    }
    std::vector<std::string>& problems() { return problems_; }

    // Parses the "Type.Operation" or "Object/Path:Type.Operation" target of a call.
    void CallTarget(const Json& v, const std::string& ptr, ScriptAction& a) {
        const std::string form = "\"Type.Operation\" or \"Object/Path:Type.Operation\"";
        if (!v.is_string()) return Problem(ptr, "expected " + form + ", got " + DescribeJson(v));
        std::string s = v.get<std::string>();
        std::string target = s;
        // The last colon divides the path from the target, so a path may itself contain colons.
        // "Arena/Gate:Door.Open" gives objectPath "Arena/Gate", typeName "Door" and operation
        // "Open".
        size_t colon = s.rfind(':');
        if (colon != std::string::npos) {
            a.objectPath = s.substr(0, colon);
            target = s.substr(colon + 1);
        }
        size_t dot = target.find('.');
        // A colon with nothing before it is refused, since an empty objectPath has a meaning of
        // its own: CallOperation then takes the first active component of the type. Both sides of
        // the first dot must be non-empty too.
        if ((colon != std::string::npos && a.objectPath.empty()) || dot == std::string::npos ||
            dot == 0 || dot + 1 == target.size())
            return Problem(ptr, "expected " + form + ", got " + DescribeJson(v));
        a.typeName = target.substr(0, dot);
        a.operation = target.substr(dot + 1);
        // Type and operation are looked up while parsing, so a misspelt name is reported before
        // the run begins. Whether the object exists can only be seen when the action is applied.
        const TypeInfo* type = Registry::Find(a.typeName);
        if (!type) return Problem(ptr, "unknown component type \"" + a.typeName + "\"");
        if (!type->FindOperation(a.operation)) {
            std::vector<std::string> ops;
            for (const OperationInfo& o : type->operations) ops.push_back(o.name);
            Problem(ptr,
                    a.typeName + " has no operation \"" + a.operation + "\"" +
                        (ops.empty() ? " (it has none)" : " (operations: " + JoinNames(ops) + ")"));
        }
    }

    void Entry(const Json& e, size_t index, std::vector<ScriptAction>& out) {
        const std::string base = "/" + std::to_string(index);
        if (!e.is_object())
            return Problem(base, "expected an action object, got " + DescribeJson(e));
        ScriptAction a;
        // CallOperation later quotes the call as it was written, so the entry is kept whole beside
        // the parsed fields.
        a.written = e;
        // Comparing this count at the end shows whether this entry caused a problem, whichever
        // method noted it.
        size_t before = problems_.size();

        std::vector<std::string> actionKeys;
        // Action keys are collected rather than taken at the first match, so that an entry with
        // two of them can be refused with both names.
        for (auto& [key, value] : e.items()) {
            bool known = key == "at" || key == "frame" || key == "held";
            for (const char* k : kActionKeys)
                if (key == k) {
                    known = true;
                    actionKeys.push_back(key);
                }
            if (!known)
                Problem(base + "/" + PointerToken(key),
                        std::string("unknown key (expected at or frame and one of ") + kActionList +
                            ")");
        }

        bool hasAt = e.contains("at"), hasFrame = e.contains("frame");
        if (hasAt && hasFrame)
            Problem(base, "give either at or frame, not both");
        else if (!hasAt && !hasFrame)
            Problem(base, "missing at (seconds) or frame (frame number)");
        else if (hasAt) {
            const Json& v = e["at"];
            if (!v.is_number() || v.get<double>() < 0)
                Problem(base + "/at",
                        "expected seconds (a number, 0 or more), got " + DescribeJson(v));
            else
                a.at = v.get<double>();
        } else {
            const Json& v = e["frame"];
            // Frames count from 1. A number with a decimal point, even 3.0, is not an integer to
            // the JSON library and is refused.
            if (!v.is_number_integer() || v.get<long long>() < 1)
                Problem(base + "/frame",
                        "expected a frame number (1 or more), got " + DescribeJson(v));
            else {
                a.byFrame = true;
                a.frame = v.get<long long>();
            }
        }

        if (actionKeys.empty()) {
            Problem(base, std::string("no action (expected one of ") + kActionList + ")");
        } else if (actionKeys.size() > 1) {
            Problem(base,
                    "more than one action (" + JoinNames(actionKeys) + "): write one per entry");
        } else {
            // Reached only with exactly one action key. An entry with a wrong time still comes
            // here, so its action is checked in the same pass.
            Action(e, base, actionKeys.front(), a);
        }
        if (e.contains("held") && !(actionKeys.size() == 1 && actionKeys.front() == "mouse"))
            Problem(base + "/held", "held only goes with a mouse action");

        // An entry with a problem is left out of the list, which costs nothing as ParseInputScript
        // throws in that case.
        if (problems_.size() == before) out.push_back(std::move(a));
    }

    // Sets the kind and the fields that belong to it. The key is one of kActionKeys and present in
    // e, as Entry has checked.
    void Action(const Json& e, const std::string& base, const std::string& key, ScriptAction& a) {
        const Json& v = e[key];
        const std::string ptr = base + "/" + key;
        if (key == "joystick") {
            a.kind = ScriptAction::Kind::Joystick;
            // The type and size tests come first because indexing v and reading its items as
            // numbers rely on them. InFloatRange in turn expects a list of numbers.
            if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
                return Problem(ptr, "expected [x, y], got " + DescribeJson(v));
            if (!InFloatRange(v, ptr)) return;
            a.joystick = Vector2(v[0].get<float>(), v[1].get<float>());
        } else if (key == "axis") {
            a.kind = ScriptAction::Kind::Axis;
            if (!v.is_object() || v.empty())
                return Problem(ptr, "expected {\"Axis name\": value, ...}, got " + DescribeJson(v));
            // Goes on after a bad value, so that each wrong axis of the entry is reported.
            for (auto& [name, value] : v.items()) {
                if (!value.is_number())
                    Problem(ptr + "/" + PointerToken(name),
                            "expected number, got " + DescribeJson(value));
                else if (!IsFloat(value))
                    Problem(ptr + "/" + PointerToken(name),
                            "expected a number within +-3.4e38, got " + DescribeJson(value));
                else
                    a.axes.emplace_back(name, value.get<float>());
            }
        } else if (key == "hold" || key == "release") {
            a.kind = key == "hold" ? ScriptAction::Kind::Hold : ScriptAction::Kind::Release;
            if (!v.is_string() || v.get<std::string>().empty())
                return Problem(ptr, "expected a button name, got " + DescribeJson(v));
            a.name = v.get<std::string>();
        } else if (key == "mouse") {
            a.kind = ScriptAction::Kind::Mouse;
            // The button and held are checked independently; an entry wrong in both gives two
            // problems.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 2)
                Problem(ptr, "expected a mouse button 0, 1 or 2, got " + DescribeJson(v));
            else
                a.mouseButton = v.get<int>();
            if (!e.contains("held"))
                Problem(base, "a mouse action needs held (true or false)");
            else if (!e["held"].is_boolean())
                Problem(base + "/held", "expected boolean, got " + DescribeJson(e["held"]));
            else
                a.held = e["held"].get<bool>();
        } else if (key == "press") {
            a.kind = ScriptAction::Kind::Press;
            if (!v.is_string() || v.get<std::string>().empty())
                return Problem(ptr, "expected the object path of a button, got " + DescribeJson(v));
            a.name = v.get<std::string>();
        } else if (key == "call") {
            a.kind = ScriptAction::Kind::Call;
            CallTarget(v, ptr, a);
        } else if (key == "click" || key == "drag") {
            // Refused while parsing, so a script with pointer actions does not get halfway through
            // a run without a window.
            if (!window_)
                return Problem(ptr, key +
                                        " points at the screen and needs the window: run this "
                                        "script with heelsquad play");
            if (key == "click") {
                a.kind = ScriptAction::Kind::Click;
                Point(v, ptr, a.from);
            } else {
                a.kind = ScriptAction::Kind::Drag;
                Drag(v, ptr, a);
            }
        }
    }

    // Each number of the list `v` fits a float; else a problem names the first that does not.
    bool InFloatRange(const Json& v, const std::string& ptr) {
        for (size_t i = 0; i < v.size(); ++i)
            if (!IsFloat(v[i])) {
                Problem(ptr + "/" + std::to_string(i),
                        "expected a number within +-3.4e38, got " + DescribeJson(v[i]));
                return false;
            }
        return true;
    }

    // A point in window pixels: [x, y], both 0 or more.
    void Point(const Json& v, const std::string& ptr, Vector2& out) {
        // The || chain stops at the first failed test, so v[0] and v[1] are only touched once v is
        // known to be a list of two.
        if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number() ||
            v[0].get<double>() < 0 || v[1].get<double>() < 0)
            return Problem(ptr,
                           "expected window pixels [x, y] (0 or more, from the top left), got " +
                               DescribeJson(v));
        if (!InFloatRange(v, ptr)) return;
        out = Vector2(v[0].get<float>(), v[1].get<float>());
    }

    void Drag(const Json& v, const std::string& ptr, ScriptAction& a) {
        const std::string form = "{\"from\": [x, y], \"to\": [x, y], \"seconds\": s}";
        if (!v.is_object()) return Problem(ptr, "expected " + form + ", got " + DescribeJson(v));
        for (auto& [key, value] : v.items())
            if (key != "from" && key != "to" && key != "seconds")
                Problem(ptr + "/" + PointerToken(key), "unknown key (expected from, to, seconds)");
        // Each missing key gets its own problem, and those present are still checked below, so one
        // pass shows everything wrong with the drag.
        for (const char* key : {"from", "to", "seconds"})
            if (!v.contains(key)) Problem(ptr, std::string("missing ") + key + " (" + form + ")");
        if (v.contains("from")) Point(v["from"], ptr + "/from", a.from);
        if (v.contains("to")) Point(v["to"], ptr + "/to", a.to);
        if (v.contains("seconds")) {
            const Json& s = v["seconds"];
            // Written as !(s > 0) rather than s <= 0, the test would refuse a NaN as well.
            if (!s.is_number() || !(s.get<double>() > 0) || !std::isfinite(s.get<double>()))
                Problem(ptr + "/seconds",
                        "expected seconds (a number more than 0), got " + DescribeJson(s));
            else
                a.seconds = s.get<double>();
        }
    }

  private:
    std::string label_;
    bool window_;
    std::vector<std::string> problems_;
};

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += (s.empty() ? "" : "\n") + l;
    return s;
}

// Returns an empty string on success, else why the button could not be pressed. beforeRun is
// called only after all checks have passed and before Press, so a failed action does not trigger
// it.
std::string PressButton(World& world, const ScriptAction& a,
                        const std::function<void()>& beforeRun) {
    GameObject* go = FindObjectByPath(world, a.name);
    if (!go) return "press \"" + a.name + "\": no object at " + a.name;
    Button* button = go->GetComponent<Button>();
    if (!button) return "press \"" + a.name + "\": no Button at " + a.name;
    if (!button->isActiveAndEnabled())
        return "press \"" + a.name + "\": the Button at " + a.name + " is inactive or disabled";
    if (!button->interactable)
        return "press \"" + a.name + "\": the Button at " + a.name + " is not interactable";
    beforeRun();
    button->Press();
    return {};
}

std::string CallOperation(World& world, const ScriptAction& a,
                          const std::function<void()>& beforeRun) {
    const std::string what = "call \"" + a.written["call"].get<std::string>() + "\": ";
    Component* target = nullptr;
    // Without a path the type alone picks the component, and only an active one counts. With a
    // path the component is looked for on that one object.
    if (a.objectPath.empty()) {
        target = FindFirstActiveComponent(world, a.typeName);
        if (!target) return what + "no active " + a.typeName;
    } else {
        GameObject* go = FindObjectByPath(world, a.objectPath);
        if (!go) return what + "no object at " + a.objectPath;
        target = FindComponentOn(*go, a.typeName);
        if (!target) return what + "no " + a.typeName + " at " + a.objectPath;
    }
    // The same order as in PressButton: the target is certain, then beforeRun, then the operation
    // itself.
    beforeRun();
    world.CallOperation(*target, a.operation);
    return {};
}

}  // namespace

namespace {

// One line per problem, whatever the names it quotes hold.
std::vector<std::string> OneLineEach(std::vector<std::string> problems) {
    for (std::string& p : problems) p = EscapeControlChars(p);
    return problems;
}

}  // namespace

// The base class is initialised first and works on a copy of the list; only then is the list moved
// into problems_. Moving it earlier would leave what() empty. Both hold the escaped lines, so a
// line break in a quoted name cannot split a problem in two.
ScriptError::ScriptError(std::vector<std::string> problems)
    : std::runtime_error(JoinLines(OneLineEach(problems))),
      problems_(OneLineEach(std::move(problems))) {}

std::vector<ScriptAction> ParseInputScript(const Json& doc, const std::string& label, bool window) {
    Checker check(label, window);
    std::vector<ScriptAction> actions;
    if (!doc.is_array()) {
        check.Problem("", "expected a list of actions, got " + DescribeJson(doc));
    } else {
        for (size_t i = 0; i < doc.size(); ++i) check.Entry(doc[i], i, actions);
    }
    std::vector<std::string>& problems = check.problems();
    if (problems.size() > kMaxProblemsShown) {
        // Counted before the resize, which would lose the number. With 23 problems, 20 stay and a
        // 21st line says "3 more problems not shown".
        const size_t more = problems.size() - kMaxProblemsShown;
        problems.resize(kMaxProblemsShown);
        problems.push_back(label + ": " + std::to_string(more) + " more problem" +
                           (more == 1 ? "" : "s") + " not shown");
    }
    // Any problem at all rejects the script, so a returned list is complete and in the order
    // written.
    if (!problems.empty()) throw ScriptError(std::move(problems));
    return actions;
}

std::vector<ScriptAction> LoadInputScript(const std::string& path, bool window) {
    std::string text;
    try {
        text = ReadInputFile(path);
    } catch (const InputFileError& e) {
        // A file that cannot be read is reported as a ScriptError with one problem, like a faulty
        // script, so callers have one type to catch.
        throw ScriptError({path + ": cannot read: " + e.what()});
    }
    Json doc;
    try {
        doc = ReadJson(text, JsonReadOptions{.comments = true});
    } catch (const JsonReadError& e) {
        using Kind = JsonReadError::Kind;
        // The pointer is printed only for errors that are not about syntax and that carry one.
        // "invalid JSON" goes before syntax and number errors; for the other kinds the detail
        // stands alone.
        const bool located = e.kind() != Kind::Syntax && !e.pointer().empty();
        throw ScriptError(
            {path + ": " + (located ? e.pointer() + ": " : std::string()) +
             (e.kind() == Kind::Syntax || e.kind() == Kind::Number ? "invalid JSON: " : "") +
             e.detail()});
    }
    return ParseInputScript(doc, path, window);
}

void ScheduleActions(std::vector<ScriptAction>& actions, double dt) {
    for (ScriptAction& a : actions) {
        // A frame given in the script is already final. dt matters only for actions with a time,
        // and must be more than 0, as it is divided by.
        if (a.byFrame) continue;
        // Frame k starts at (k - 1) * dt; a hair of slack so 0.5 s at 1/60 s lands on frame 31.
        double steps = std::ceil(a.at / dt - 1e-6);
        // At 1/60 s per frame, 0.5 s gives 30 steps and frame 31, while 0.51 s gives 30.6, rounded
        // up to 31, and frame 32. A time of 0 lands on frame 1. The cap at 1e15 keeps a huge time
        // within what long long can hold, since casting a larger double would be undefined.
        a.frame = steps > 1e15 ? static_cast<long long>(1e15)
                               : static_cast<long long>(std::max(0.0, steps)) + 1;
    }
    // The sort has to be stable: actions on the same frame keep the order of the script, so a hold
    // followed by a release is not turned round.
    std::stable_sort(
        actions.begin(), actions.end(),
        [](const ScriptAction& x, const ScriptAction& y) { return x.frame < y.frame; });
}

std::string ApplyAction(World& world, const ScriptAction& a,
                        const std::function<void()>& beforeRun) {
    Input& input = world.input();
    // These kinds leave early because they can fail, and Press and Call invoke beforeRun
    // themselves once their target is found. Pointer actions are turned down without calling it.
    switch (a.kind) {
        case ScriptAction::Kind::Press:
            return PressButton(world, a, beforeRun);
        case ScriptAction::Kind::Call:
            return CallOperation(world, a, beforeRun);
        case ScriptAction::Kind::Click:
        case ScriptAction::Kind::Drag:
            return "a pointer action needs the window (heelsquad play)";
        default:
            break;
    }
    // The remaining kinds only set input state and have no failure to report, so beforeRun can be
    // called for all of them here, ahead of the change.
    beforeRun();
    switch (a.kind) {
        case ScriptAction::Kind::Joystick:
            input.SetJoystick(a.joystick);
            break;
        case ScriptAction::Kind::Axis:
            for (const auto& [name, value] : a.axes) input.SetAxis(name, value);
            break;
        case ScriptAction::Kind::Hold:
            input.SetButton(a.name, true);
            break;
        case ScriptAction::Kind::Release:
            input.SetButton(a.name, false);
            break;
        case ScriptAction::Kind::Mouse:
            input.SetMouseButton(a.mouseButton, a.held);
            break;
        default:
            break;
    }
    return {};
}

}  // namespace hs::cli
