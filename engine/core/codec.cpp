/*
 * Converts colours, rotations, curves and float lists between JSON and engine types, and builds
 * the names and descriptions used in messages. The loaders check shape and element types and
 * report a mismatch through ctx.Fail with the expected form and what was found. LoadFloats and
 * DumpFloats do the shared work for the fixed-size types; curves have their own key format.
 */
#include "engine/core/codec.h"

#include <cxxabi.h>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace hs {

std::string DescribeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            // Strings are shown quoted and in full; only the default case cuts at 40 characters.
            return j.dump();
        default: {
            std::string s = j.dump();
            return s.size() > 40 ? s.substr(0, 40) + "..." : s;
        }
    }
}

std::string PathOf(const GameObject* go) {
    return go ? go->Path() : std::string();
}
std::string PathOfComponent(const Component* c) {
    return c ? c->gameObject().Path() : std::string();
}

std::string ComponentTypeName(const std::type_info& t) {
    if (t == typeid(GameObject)) return "GameObject";
    // The registered name comes first, so messages match the names known to reflection; demangling
    // is the fallback for unregistered types.
    if (const TypeInfo* info = Registry::Find(std::type_index(t))) return info->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && demangled ? demangled : t.name();
    // __cxa_demangle allocates its result with malloc, so it must be freed here, after the copy
    // into s. On failure it is null, which free accepts.
    std::free(demangled);
    if (s.rfind("hs::", 0) == 0) s = s.substr(4);
    return s;
}

// Writes to out as it goes, so a bad later element can leave earlier ones already changed.
void LoadFloats(float* out, int n, const Json& j, LoadContext& ctx, const char* what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        ctx.Fail(std::string("expected ") + what + ", got " + DescribeJson(j));
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number())
            ctx.Fail(std::string("expected ") + what + ", got " + DescribeJson(j));
        out[i] = j[i].get<float>();
    }
}

Json DumpFloats(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) {
        // Dumps stay readable and stable: round away float noise.
        double d = std::round(static_cast<double>(v[i]) * 1e5) / 1e5;
        if (d == 0.0) d = 0.0;  // no "-0"
        a.push_back(d);
    }
    return a;
}

void Codec<Color>::Load(Color& v, const Json& j, LoadContext& ctx) {
    // Three numbers mean an opaque colour: [1, 0, 0] loads with w = 1.
    if (j.is_array() && j.size() == 3) {
        LoadFloats(&v.x, 3, j, ctx, Name().c_str());
        v.w = 1.0f;
        return;
    }
    LoadFloats(&v.x, 4, j, ctx, Name().c_str());
}

void Codec<Quaternion>::Load(Quaternion& v, const Json& j, LoadContext& ctx) {
    Vector3 e;
    LoadFloats(&e.x, 3, j, ctx, Name().c_str());
    v = Quat::Euler(e);
}
Json Codec<Quaternion>::Dump(const Quaternion& v) {
    Vector3 e = Quat::ToEuler(v);
    // A component within 0.001 of a full turn is written as 0, so 359.9995 and 0 dump alike.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(e[i] - 360.0f) < 1e-3f) e[i] = 0.0f;
    return DumpFloats(&e.x, 3);
}

void Codec<AnimationCurve>::Load(AnimationCurve& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.empty()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    v.keys.clear();
    std::vector<bool> hasTangents;
    for (const Json& k : j) {
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
        for (const Json& n : k)
            if (!n.is_number()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
        Keyframe f{k[0].get<float>(), k[1].get<float>(), 0, 0};
        if (k.size() == 4) {
            f.inTangent = k[2].get<float>();
            f.outTangent = k[3].get<float>();
        }
        // Strictly rising times also keep the divisor in slope below above zero.
        if (!v.keys.empty() && f.time <= v.keys.back().time)
            ctx.Fail("curve key times must increase");
        v.keys.push_back(f);
        hasTangents.push_back(k.size() == 4);
    }
    // Keys without tangents join their neighbours with straight lines.
    for (size_t i = 0; i < v.keys.size(); ++i) {
        if (hasTangents[i]) continue;
        auto slope = [&](size_t a, size_t b) {
            return (v.keys[b].value - v.keys[a].value) / (v.keys[b].time - v.keys[a].time);
        };
        // Keys [0, 0] and [2, 1] give slope 0.5 between them. The first key's inTangent and the
        // last key's outTangent have no neighbour and stay 0.
        if (i > 0) v.keys[i].inTangent = slope(i - 1, i);
        if (i + 1 < v.keys.size()) v.keys[i].outTangent = slope(i, i + 1);
    }
}
Json Codec<AnimationCurve>::Dump(const AnimationCurve& v) {
    Json a = Json::array();
    // Writes the four-number form, so a reload takes the tangents as they are instead of deriving
    // them again.
    for (const Keyframe& k : v.keys) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return a;
}

}  // namespace hs
