#pragma once
// The runner's input script: a JSON list of timed actions (joystick, axes, buttons, mouse
// buttons, UI button presses, operation calls, and for the window also pointer clicks and
// drags in window pixels). The whole script is checked before the run; every problem names the
// file and the JSON pointer of the offending value.
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/math.h"

namespace hs {
class World;
}

namespace hs::cli {

struct ScriptAction {
    enum class Kind { Joystick, Axis, Hold, Release, Mouse, Press, Call, Click, Drag };
    Kind kind = Kind::Joystick;
    Json written;  // the entry as it stands in the script

    bool byFrame = false;
    double at = 0;        // seconds of unscaled simulated time, when !byFrame
    long long frame = 0;  // the frame it runs before (1 = the first Step); set by Schedule

    Vector2 joystick{0, 0};
    std::vector<std::pair<std::string, float>> axes;
    std::string name;  // button name (hold/release) or object path (press)
    int mouseButton = 0;
    bool held = false;
    std::string objectPath;  // call: empty for "Type.Operation"
    std::string typeName;
    std::string operation;
    // click: `from` is the point; drag: from `from` to `to` over `seconds` of unscaled time.
    // Window pixels, x right and y down from the top-left corner (as in a screenshot).
    Vector2 from{0, 0}, to{0, 0};
    double seconds = 0;

    bool IsPointer() const { return kind == Kind::Click || kind == Kind::Drag; }
};

// Every problem found in a script, one complete message each.
class ScriptError : public std::runtime_error {
  public:
    explicit ScriptError(std::vector<std::string> problems);
    const std::vector<std::string>& problems() const { return problems_; }

  private:
    std::vector<std::string> problems_;
};

// Reads and checks the script at `path`. Pointer actions (click, drag) are accepted only when
// `window` is set: a headless run has no screen to point at. Throws ScriptError.
std::vector<ScriptAction> LoadInputScript(const std::string& path, bool window = false);
// Checks a parsed script; `label` names it in messages. Throws ScriptError.
std::vector<ScriptAction> ParseInputScript(const Json& doc, const std::string& label,
                                           bool window = false);

// Gives every action the frame it runs before (an `at` action: the first frame whose start
// time is at or after it) and orders them by frame, keeping script order within a frame.
void ScheduleActions(std::vector<ScriptAction>& actions, double dt);

// Carries out an action. For press and call the target is found first; when it is missing
// the problem is returned and nothing happens. Pointer actions belong to the window and are
// not carried out here (a problem is returned). `beforeRun` is called just before the action
// takes effect (the runner traces it there, so the trace shows the cause before its effects).
std::string ApplyAction(World& world, const ScriptAction& action,
                        const std::function<void()>& beforeRun);

}  // namespace hs::cli
