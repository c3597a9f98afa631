/*
 * Loads and dumps animator parameters and poses as JSON, keeps the parameters' current values, and
 * eases transforms towards the pose those values select. The setters look a name up with Find and
 * write to values_, a list parallel to parameters. Awake fills that list, registers with
 * AnimationSystem and records rest poses. The system then calls DrivePoses, which reads the values
 * through PoseHolds, and ExpireTriggers, which clears old triggers. SyncValues and PreparePoses
 * run again before use, so entries appended later get their state on demand.
 */
#include "engine/animation/animator.h"

#include <cmath>

#include "engine/animation/animation_system.h"
#include "engine/core/enum_names.h"
#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs {

HS_COMPONENT(Animator) {
    t.field("parameters", &Animator::parameters);
    t.field("poses", &Animator::poses);
    t.field("applyRootMotion", &Animator::applyRootMotion);
    t.field("layerCount", &Animator::layerCount);
    // A computed property: the getter wraps the animator in a view whose codec reads the values at
    // dump time, and the setter ignores its argument.
    t.property<AnimatorValuesView>(
        "values", [](const Animator& a) { return AnimatorValuesView{&a}; },
        [](Animator&, const AnimatorValuesView&) {});
}

// ---------------------------------------------------------------- codecs

namespace {

constexpr EnumNames<AnimatorParameterType, 4> kTypeNames{{{
    {AnimatorParameterType::Float, "float"},
    {AnimatorParameterType::Int, "int"},
    {AnimatorParameterType::Bool, "bool"},
    {AnimatorParameterType::Trigger, "trigger"},
}}};

// Dumps stay readable: no float noise (0.1 rather than 0.10000000149).
Json CleanFloat(float f) {
    return DumpFloats(&f, 1)[0];
}

// Runs `read` with ctx.pointer pointing at member `key`, so errors name the exact place.
template <class F>
void AtKey(LoadContext& ctx, const std::string& key, F&& read) {
    // Kept whole so it can be put back: "/poses/0" becomes "/poses/0/speed" while read runs, then
    // "/poses/0" again.
    std::string base = ctx.pointer;
    ctx.pointer = base + "/" + key;
    read();
    ctx.pointer = base;
}

// Without this check a misspelt optional key would pass as an absent one, and its default would
// apply unnoticed.
void RejectUnknownKeys(const Json& j, std::initializer_list<const char*> known, LoadContext& ctx) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) {
            std::string list;
            for (const char* k : known) list += (list.empty() ? "" : ", ") + std::string(k);
            AtKey(ctx, it.key(), [&] { ctx.Fail("unknown key (expected " + list + ")"); });
        }
    }
}

}  // namespace

void Codec<AnimatorParameter>::Load(AnimatorParameter& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    RejectUnknownKeys(j, {"name", "type", "default"}, ctx);
    if (!j.contains("name")) ctx.Fail("parameter needs a \"name\"");
    if (!j.contains("type"))
        ctx.Fail("parameter needs a \"type\" (" + kTypeNames.List(" or ") + ")");
    // Start from a fresh value, so that a key left out means its default and not whatever v held
    // before.
    v = AnimatorParameter{};
    AtKey(ctx, "name", [&] {
        Codec<std::string>::Load(v.name, j["name"], ctx);
        if (v.name.empty()) ctx.Fail("parameter name is empty");
    });
    // The type must be read before the default, because the switch below picks the codec and the
    // field from v.type.
    AtKey(ctx, "type", [&] {
        const Json& t = j["type"];
        if (!t.is_string() || !kTypeNames.Parse(t.get_ref<const std::string&>(), v.type))
            ctx.Fail("expected " + kTypeNames.List(" or ") + ", got " + DescribeJson(t));
    });
    if (!j.contains("default")) return;
    AtKey(ctx, "default", [&] {
        const Json& d = j["default"];
        switch (v.type) {
            case AnimatorParameterType::Float:
                Codec<float>::Load(v.defaultFloat, d, ctx);
                break;
            case AnimatorParameterType::Int:
                Codec<int>::Load(v.defaultInt, d, ctx);
                break;
            case AnimatorParameterType::Bool:
                Codec<bool>::Load(v.defaultBool, d, ctx);
                break;
            case AnimatorParameterType::Trigger:
                Codec<bool>::Load(v.defaultBool, d, ctx);
                if (v.defaultBool) ctx.Fail("a trigger starts unset: its default must be false");
                break;
        }
    });
}

Json Codec<AnimatorParameter>::Dump(const AnimatorParameter& v) {
    Json j = Json::object();
    j["name"] = v.name;
    j["type"] = kTypeNames.NameOf(v.type, "float");
    switch (v.type) {
        case AnimatorParameterType::Float:
            j["default"] = CleanFloat(v.defaultFloat);
            break;
        case AnimatorParameterType::Int:
            j["default"] = v.defaultInt;
            break;
        case AnimatorParameterType::Bool:
        case AnimatorParameterType::Trigger:
            // Written for triggers too; Load accepts the key for them as long as it is false.
            j["default"] = v.defaultBool;
            break;
    }
    return j;
}

void Codec<AnimatorPose>::Load(AnimatorPose& v, const Json& j, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    RejectUnknownKeys(j, {"parameter", "value", "target", "position", "rotation", "scale", "speed"},
                      ctx);
    if (!j.contains("parameter")) ctx.Fail("pose needs a \"parameter\" (a bool parameter)");
    v = AnimatorPose{};
    AtKey(ctx, "parameter", [&] { Codec<std::string>::Load(v.parameter, j["parameter"], ctx); });
    if (j.contains("value"))
        AtKey(ctx, "value", [&] { Codec<bool>::Load(v.value, j["value"], ctx); });
    if (j.contains("target"))
        AtKey(ctx, "target", [&] { Codec<Ref<GameObject>>::Load(v.target, j["target"], ctx); });
    // The presence of a key sets its drive flag, replacing the struct's default of true. A pose
    // that names only "rotation" gets false, true, false.
    v.drivesPosition = j.contains("position");
    v.drivesRotation = j.contains("rotation");
    v.drivesScale = j.contains("scale");
    if (!v.drivesPosition && !v.drivesRotation && !v.drivesScale)
        ctx.Fail("pose needs at least one of \"position\", \"rotation\", \"scale\"");
    if (v.drivesPosition)
        AtKey(ctx, "position", [&] { Codec<Vector3>::Load(v.localPosition, j["position"], ctx); });
    if (v.drivesRotation)
        AtKey(ctx, "rotation", [&] { Codec<Vector3>::Load(v.localRotation, j["rotation"], ctx); });
    if (v.drivesScale)
        AtKey(ctx, "scale", [&] { Codec<Vector3>::Load(v.localScale, j["scale"], ctx); });
    if (j.contains("speed"))
        AtKey(ctx, "speed", [&] {
            Codec<float>::Load(v.speed, j["speed"], ctx);
            // The negated test also rejects NaN. At speed 0 the step in DrivePoses would be 1 -
            // e^0 = 0 and the pose would never move.
            if (!(v.speed > 0)) ctx.Fail("speed must be above 0, got " + DescribeJson(j["speed"]));
        });
}

Json Codec<AnimatorPose>::Dump(const AnimatorPose& v) {
    Json j = Json::object();
    j["parameter"] = v.parameter;
    j["value"] = v.value;
    // Left out when unset, so that loading the dump falls back to the animator's own object again.
    if (v.target.IsSet()) j["target"] = Codec<Ref<GameObject>>::Dump(v.target);
    // Only driven channels are written, since Load would turn any extra key into a drive flag.
    if (v.drivesPosition) j["position"] = Codec<Vector3>::Dump(v.localPosition);
    if (v.drivesRotation) j["rotation"] = Codec<Vector3>::Dump(v.localRotation);
    if (v.drivesScale) j["scale"] = Codec<Vector3>::Dump(v.localScale);
    j["speed"] = CleanFloat(v.speed);
    return j;
}

void Codec<AnimatorValuesView>::Load(AnimatorValuesView&, const Json&, LoadContext& ctx) {
    ctx.Fail(
        "values is read-only (it shows the current parameter values); set starting values "
        "with \"default\" in parameters");
}

Json Codec<AnimatorValuesView>::Dump(const AnimatorValuesView& v) {
    Json j = Json::object();
    const Animator* a = v.animator;
    if (!a) return j;
    // Parameters added since the last sync have no slot yet; without this, values_[i] would run
    // past the end.
    a->SyncValues();
    for (size_t i = 0; i < a->parameters.size(); ++i) {
        const AnimatorParameter& p = a->parameters[i];
        const Animator::Value& val = a->values_[i];
        switch (p.type) {
            case AnimatorParameterType::Float:
                j[p.name] = CleanFloat(val.f);
                break;
            case AnimatorParameterType::Int:
                j[p.name] = val.i;
                break;
            case AnimatorParameterType::Bool:
            case AnimatorParameterType::Trigger:
                j[p.name] = val.b;
                break;
        }
    }
    return j;
}

// ---------------------------------------------------------------- parameters

void Animator::Awake() {
    SyncValues();
    // Each name is compared with the earlier ones up to the first match, so three parameters of
    // one name give two warnings.
    for (size_t i = 0; i < parameters.size(); ++i)
        for (size_t k = 0; k < i; ++k)
            if (parameters[k].name == parameters[i].name) {
                world().log().Warning("Animator on " + gameObject().Path() + ": parameter \"" +
                                      parameters[i].name +
                                      "\" is declared twice; the first one is used");
                break;
            }
    // The flag prevents a second entry in the system's list, which would drive the poses twice a
    // frame. SetTrigger may have registered this animator already.
    if (!registered_)
        if (auto* sys = world().system<AnimationSystem>()) {
            sys->Register(*this);
            registered_ = true;
        }
    PreparePoses();  // the rest pose is the pose at wake-up
}

void Animator::SyncValues() const {
    // Parameters may be declared in code after Awake: new ones start at their defaults.
    if (values_.size() == parameters.size()) return;
    size_t old = values_.size();
    // Values already set survive the resize, and only the new tail is initialised: with 2 slots
    // and 3 parameters, just index 2 takes its default. Size is the only test, so changing a
    // default in place later does not alter the current value.
    values_.resize(parameters.size());
    for (size_t i = old; i < parameters.size(); ++i) {
        const AnimatorParameter& p = parameters[i];
        // Only a bool takes defaultBool; a trigger starts unset even if code gave it a default of
        // true.
        values_[i] = Value{p.defaultFloat, p.defaultInt,
                           p.type == AnimatorParameterType::Bool && p.defaultBool, 0};
    }
}

void Animator::Warn(std::string_view name) const {
    // The list belongs to this animator and keeps its names, so a bad name read every frame logs
    // one line. It is mutable because the const getters warn as well.
    for (const std::string& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    world().log().Warning("Animator on " + gameObject().Path() + ": parameter \"" +
                          std::string(name) + "\" does not exist");
}

// Callers that accept a single type pass it twice. Because SyncValues runs first, the returned
// index is valid in both parameters and values_.
int Animator::Find(std::string_view name, AnimatorParameterType type,
                   AnimatorParameterType alsoAccepted) const {
    SyncValues();
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) {
            if (parameters[i].type == type || parameters[i].type == alsoAccepted)
                return static_cast<int>(i);
            // The search ends at the first parameter of that name even if its type is wrong, so a
            // later duplicate never stands in for it.
            break;
        }
    Warn(name);
    return -1;
}

// Compares names only, whatever the type, and does not warn, so callers can probe for a parameter
// that may be absent.
bool Animator::HasParameter(std::string_view name) const {
    for (const AnimatorParameter& p : parameters)
        if (p.name == name) return true;
    return false;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = Find(name, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
    if (i < 0) return;
    // Setting a trigger must also record the frame, or ExpireTriggers would judge it by an old
    // setFrame and clear it too soon. Clearing needs no frame and falls through.
    if (parameters[i].type == AnimatorParameterType::Trigger && value) {
        SetTrigger(name);
        return;
    }
    values_[i].b = value;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Find(name, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
    return i >= 0 && values_[i].b;
}
void Animator::SetFloat(std::string_view name, float value) {
    int i = Find(name, AnimatorParameterType::Float, AnimatorParameterType::Float);
    if (i >= 0) values_[i].f = value;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Find(name, AnimatorParameterType::Float, AnimatorParameterType::Float);
    return i >= 0 ? values_[i].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    int i = Find(name, AnimatorParameterType::Int, AnimatorParameterType::Int);
    if (i >= 0) values_[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Find(name, AnimatorParameterType::Int, AnimatorParameterType::Int);
    return i >= 0 ? values_[i].i : 0;
}
void Animator::SetTrigger(std::string_view name) {
    int i = Find(name, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
    if (i < 0) return;
    values_[i].b = true;
    // Setting it again renews its life: set in frame 10 and again in 11, it lasts to the end of
    // 12.
    values_[i].setFrame = world().time.frameCount;
    if (!registered_)  // set before the animator woke: the system must still expire it
        if (auto* sys = world().system<AnimationSystem>()) {
            sys->Register(*this);
            registered_ = true;
        }
}
void Animator::ResetTrigger(std::string_view name) {
    int i = Find(name, AnimatorParameterType::Trigger, AnimatorParameterType::Trigger);
    if (i >= 0) values_[i].b = false;
}

// The comparison is strict. A trigger set in frame 10 survives the end of 10 (10 < 10 is false)
// and is cleared at the end of 11, so code that ran before the setter in frame 10 can still see it
// in 11.
void Animator::ExpireTriggers(long long frame) {
    // Both lengths are checked because this method does not sync, and parameters may have been
    // added since the last one.
    for (size_t i = 0; i < values_.size() && i < parameters.size(); ++i)
        if (parameters[i].type == AnimatorParameterType::Trigger && values_[i].b &&
            values_[i].setFrame < frame)
            values_[i].b = false;
}

// ---------------------------------------------------------------- layers

void Animator::SetLayerWeight(int layer, float weight) {
    // Layer 0 is accepted even when layerCount is 0 or negative.
    if (layer < 0 || layer >= std::max(layerCount, 1)) {
        // Layer warnings share warned_ with parameter names; the "#layer" prefix keeps the two
        // kinds of key apart.
        std::string key = "#layer" + std::to_string(layer);
        for (const std::string& w : warned_)
            if (w == key) return;
        warned_.push_back(key);
        world().log().Warning("Animator on " + gameObject().Path() + ": layer " +
                              std::to_string(layer) + " does not exist");
        return;
    }
    if (layerWeights_.size() <= static_cast<size_t>(layer)) {
        size_t old = layerWeights_.size();
        layerWeights_.resize(layer + 1);
        // Layers skipped over get the weight GetLayerWeight reports for them while unset. With
        // layerCount 3, a first call for layer 2 with 0.5 makes {1, 0, 0}, then {1, 0, 0.5}.
        for (size_t i = old; i < layerWeights_.size(); ++i) layerWeights_[i] = i == 0 ? 1.0f : 0;
    }
    layerWeights_[layer] = weight;
}

float Animator::GetLayerWeight(int layer) const {
    // Storage grows only in SetLayerWeight, so a layer not yet stored answers with its default. An
    // index out of range reads as 0 without a warning.
    if (layer >= 0 && static_cast<size_t>(layer) < layerWeights_.size())
        return layerWeights_[layer];
    return layer == 0 ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------- poses

void Animator::PreparePoses() {
    if (poseStates_.size() == poses.size()) return;
    size_t old = poseStates_.size();
    poseStates_.resize(poses.size());
    for (size_t i = old; i < poses.size(); ++i) {
        PoseState& ps = poseStates_[i];
        ps.target = poses[i].target.IsSet() ? poses[i].target : Ref<GameObject>(&gameObject());
        ps.lastSpeed = poses[i].speed;
        ps.leader = static_cast<int>(i);
        // Poses that move the same object form a group led by the first of them: targets A, B, A
        // give leaders 0, 1, 0. Resolved objects are compared, so an unset target and an explicit
        // reference to the animator's own object share a group.
        for (size_t k = 0; k < i; ++k)
            if (poseStates_[k].target.get() == ps.target.get()) {
                ps.leader = poseStates_[k].leader;
                break;
            }
        // Only a leader records the rest pose. A pose added later for the same target must not,
        // since the object may be halfway through an ease by then.
        if (ps.leader == static_cast<int>(i))
            if (GameObject* go = ps.target.get()) {
                const Transform& t = go->transform();
                ps.restPosition = t.localPosition();
                ps.restRotation = t.localRotation();
                ps.restScale = t.localScale();
                ps.restRecorded = true;
            }
    }
}

bool Animator::PoseHolds(const AnimatorPose& p) const {
    int i = Find(p.parameter, AnimatorParameterType::Bool, AnimatorParameterType::Trigger);
    // When Find rejects the parameter the pose does not hold, even if its value is false.
    return i >= 0 && values_[i].b == p.value;
}

// Moves each target by the fraction f of its remaining distance. With speed 4 and dt 0.1, f is 1 -
// e^-0.4, about 0.33, so a gap of 9 shrinks to about 6. Two steps of 0.05 leave e^-0.2 times
// e^-0.2, the same e^-0.4.
void Animator::DrivePoses(float dt) {
    PreparePoses();
    const int n = static_cast<int>(poses.size());
    for (int i = 0; i < n; ++i) {
        PoseState& ps = poseStates_[i];
        // Each group is handled once, at its leader; otherwise one transform would be eased
        // several times in a frame. Without a recorded rest pose there is nothing to return to, so
        // the group is skipped.
        if (ps.leader != i || !ps.restRecorded) continue;
        GameObject* go = ps.target.get();
        if (!go) continue;
        const AnimatorPose* active = nullptr;
        // The leader has the lowest index in its group, so the scan can start there, and list
        // order is the priority.
        for (int k = i; k < n && !active; ++k)
            if (poseStates_[k].leader == i && PoseHolds(poses[k])) active = &poses[k];
        // Remembered for the way back: once no pose holds, the target returns to rest at the speed
        // of the last one that did. Before any has held, the leader's own speed applies.
        if (active) ps.lastSpeed = active->speed;

        // All three channels follow the one winning pose. If it names only rotation, position and
        // scale head for rest, even when a later pose that also holds names them.
        Vector3 goalPos =
            active && active->drivesPosition ? active->localPosition : ps.restPosition;
        Quaternion goalRot =
            active && active->drivesRotation ? Quat::Euler(active->localRotation) : ps.restRotation;
        Vector3 goalScale = active && active->drivesScale ? active->localScale : ps.restScale;

        // Exponential approach, independent of the frame rate; snap once close.
        const float f = 1.0f - std::exp(-ps.lastSpeed * dt);
        Transform& t = go->transform();
        // A channel is written only while it is off its goal. The snap is what ends the approach,
        // since interpolation alone keeps leaving a remainder.
        if (t.localPosition() != goalPos) {
            Vector3 p = Vec::Lerp(t.localPosition(), goalPos, f);
            t.SetLocalPosition(Vec::Distance(p, goalPos) < 1e-3f ? goalPos : p);
        }
        if (t.localRotation() != goalRot) {
            Quaternion q = Quat::Slerp(t.localRotation(), goalRot, f);
            t.SetLocalRotation(Quat::Angle(q, goalRot) < 0.05f ? goalRot : q);
        }
        // The tolerance is a plain scale difference here: with a goal of 1, a result of 1.0005 on
        // one axis becomes exactly 1.
        if (t.localScale() != goalScale) {
            Vector3 s = Vec::Lerp(t.localScale(), goalScale, f);
            t.SetLocalScale(Vec::Distance(s, goalScale) < 1e-3f ? goalScale : s);
        }
    }
}

}  // namespace hs
