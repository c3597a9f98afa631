#pragma once
// The animator: named parameters (float, int, bool, trigger) that game code sets and reads,
// layer weights, the root-motion flag, and simple data-driven poses. There is no skeletal
// animation: a pose eases one object's local transform while a bool parameter holds a value
// (a gate's doors swing open while "GateOpen" is true and back when it is not).
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace hs {

class GameObject;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

// Scene form: {"name": "Speed", "type": "float", "default": 0}; type is "float", "int", "bool"
// or "trigger"; "default" is optional (0 / false). Triggers always start unset.
struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

// While bool (or trigger) parameter `parameter` equals `value`, `target` (the animator's own
// object when unset) eases towards this local pose; otherwise it eases back to the pose it had
// when the animator woke. Easing is an exponential approach: each second the remaining
// distance shrinks by a factor e^speed, and the pose snaps once within 1 mm / 0.05 degrees, so
// with the default speed 4 a door swinging 90 degrees arrives in under 2 s.
//
// Scene form: {"parameter": "GateOpen", "value": true, "target": "Gate/DoorL",
//              "position": [x, y, z], "rotation": [x, y, z], "scale": [x, y, z], "speed": 4}
// A pose drives only the channels it names (at least one of position, rotation, scale);
// the others rest. Built in code, a pose drives all three unless told otherwise.
// When several poses of one animator move the same target, the first that holds wins.
struct AnimatorPose {
    std::string parameter;
    bool value = true;
    Ref<GameObject> target;
    Vector3 localPosition{0, 0, 0};
    Vector3 localRotation{0, 0, 0};  // Euler degrees
    Vector3 localScale{1, 1, 1};
    float speed = 4;
    bool drivesPosition = true;
    bool drivesRotation = true;
    bool drivesScale = true;
};

template <>
struct Codec<AnimatorParameter> {
    static std::string Name() { return "animator parameter {name, type, default}"; }
    static void Load(AnimatorParameter& v, const Json& j, LoadContext& ctx);
    static Json Dump(const AnimatorParameter& v);
};
template <>
struct Codec<AnimatorPose> {
    static std::string Name() { return "animator pose {parameter, value, target, ...}"; }
    static void Load(AnimatorPose& v, const Json& j, LoadContext& ctx);
    static Json Dump(const AnimatorPose& v);
};

class Animator;
// The animator's current parameter values, as the trace and dumps show them:
// {"Speed": 1.5, "IsDead": false}. Read-only: starting values come from "default".
struct AnimatorValuesView {
    const Animator* animator = nullptr;
};
template <>
struct Codec<AnimatorValuesView> {
    static std::string Name() { return "parameter values (read-only)"; }
    static void Load(AnimatorValuesView& v, const Json& j, LoadContext& ctx);
    static Json Dump(const AnimatorValuesView& v);
};

class Animator : public Component {
  public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorPose> poses;
    bool applyRootMotion = false;
    int layerCount = 1;

    // Reading or writing a parameter that is not declared, or declared with another type,
    // does nothing (reads give 0 / false) and warns once per name:
    //   Animator on Gate: parameter "Open" does not exist
    // Bool reads and writes also serve triggers.
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // A trigger stays set until ResetTrigger or until the end of the frame after the one it
    // was set in (there are no transitions to consume it).
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    bool HasParameter(std::string_view name) const;
    const std::vector<AnimatorParameter>& parameterList() const { return parameters; }
    int parameterCount() const { return static_cast<int>(parameters.size()); }

    // Layer 0 weighs 1, the others 0, until set. Layers outside 0..layerCount-1 warn.
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    void Awake() override;

    // The animation system's steps: poses ease by dt seconds of game time; at the end of
    // frame `frame`, triggers set before it expire.
    void DrivePoses(float dt);
    void ExpireTriggers(long long frame);

  private:
    friend struct Codec<AnimatorValuesView>;
    struct Value {
        float f = 0;
        int i = 0;
        bool b = false;
        long long setFrame = 0;  // triggers: the frame they were set in
    };
    struct PoseState {
        Ref<GameObject> target;
        int leader = -1;  // first pose with the same target; it owns the rest pose
        bool restRecorded = false;
        Vector3 restPosition{0, 0, 0}, restScale{1, 1, 1};
        Quaternion restRotation{1, 0, 0, 0};
        float lastSpeed = 4;
    };

    // Index of `name` with an accepted type, or -1 (after the one warning).
    int Find(std::string_view name, AnimatorParameterType type,
             AnimatorParameterType alsoAccepted) const;
    void Warn(std::string_view name) const;
    void SyncValues() const;
    bool TriggerLive(const Value& v) const;
    bool BoolValue(int index) const;
    void PreparePoses();
    bool PoseHolds(const AnimatorPose& p) const;

    bool registered_ = false;
    mutable std::vector<Value> values_;
    mutable std::vector<std::string> warned_;
    std::vector<float> layerWeights_;
    std::vector<PoseState> poseStates_;
};

}  // namespace hs
