/*
 * Turns JSON values into engine values and back, and words the messages for values that do not
 * fit. Vectors, colours, rotations and curve keys all get their numbers through LoadElement, which
 * leaves range errors to LoadFloat. Errors leave as exceptions that begin with ctx.pointer, so
 * code that descends into a list extends the pointer and restores it on success. A failed load may
 * leave its target partly filled.
 */
#include "engine/core/codec.h"

#include <cxxabi.h>
#include <cmath>
#include <limits>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"

namespace hs {

std::string EscapeControlChars(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) {
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[u >> 4];
            out += kHex[u & 0xf];
        }
    }
    return out;
}

namespace {

// `j` as JSON text; bytes that are not UTF-8 (a name from the command line) show as U+FFFD
// instead of making the dump throw.
std::string Dumped(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::string DescribeJson(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string: {
            // A long text is shown by its start (cut between characters), so a message
            // quoting it stays readable.
            constexpr size_t kShown = 60;
            const std::string& text = j.get_ref<const std::string&>();
            if (text.size() <= kShown) return Dumped(j);
            // Bytes of the form 10xxxxxx continue a character. If a three-byte character starts at
            // byte 59, byte 60 is a continuation, so the cut moves back to 59 and the character is
            // left out whole.
            size_t cut = kShown;
            while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
            return Dumped(Json(text.substr(0, cut))) + "... (" + std::to_string(text.size()) +
                   " bytes)";
        }
        default: {
            std::string s = Dumped(j);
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
    // A registered name wins; other types show their demangled C++ name without a leading "hs::",
    // or the raw name if demangling fails.
    if (const TypeInfo* info = Registry::Find(std::type_index(t))) return info->name;
    int status = 0;
    char* demangled = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && demangled ? demangled : t.name();
    // __cxa_demangle allocates its result with malloc, so it is released with free; a null result
    // is fine here.
    std::free(demangled);
    if (s.rfind("hs::", 0) == 0) s = s.substr(4);
    return s;
}

float LoadFloat(const Json& j, LoadContext& ctx) {
    const double d = j.get<double>();
    // Written as a negated <= so that NaN, for which every ordering comparison is false, fails as
    // well.
    if (!(std::fabs(d) <= std::numeric_limits<float>::max()))
        ctx.Fail("expected a number within +-3.4e38, got " + DescribeJson(j));
    return static_cast<float>(d);
}

namespace {

// Element `i` of the list at ctx.pointer, as a float (a bad one is named by its index).
float LoadElement(const Json& j, size_t i, LoadContext& ctx) {
    // A number in range is read as it is: only a bad element needs its location spelled out
    // (template copies read colours and vectors by the thousand).
    if (const Json& e = j[i]; e.is_number()) {
        const double d = e.get<double>();
        if (std::fabs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    }
    // The callers have already checked that the element is a number, so one that gets here is out
    // of range and LoadFloat throws with the index in the pointer.
    const std::string base = ctx.pointer;
    ctx.pointer = base + "/" + std::to_string(i);
    float v = LoadFloat(j[i], ctx);
    ctx.pointer = base;
    return v;
}

}  // namespace

// `out` must have room for n floats in a row: the codecs pass the address of a value's first
// component and rely on the others following in order. A wrong length or a non-number quotes the
// whole list, while an out-of-range number is reported at its own index.
void LoadFloats(float* out, int n, const Json& j, LoadContext& ctx, const char* what) {
    if (!j.is_array() || static_cast<int>(j.size()) != n)
        ctx.Fail(std::string("expected ") + what + ", got " + DescribeJson(j));
    for (int i = 0; i < n; ++i) {
        if (!j[i].is_number())
            ctx.Fail(std::string("expected ") + what + ", got " + DescribeJson(j));
        out[i] = LoadElement(j, static_cast<size_t>(i), ctx);
    }
}

// Five decimals are kept: 0.3f, which widens to about 0.300000012, is written as 0.3, and
// -0.000004 becomes plain 0.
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
    // Three numbers mean an opaque colour. Any other length goes to the four-number check below,
    // whose error names the full form.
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
    // An angle within a thousandth of a full turn is written as 0, so 359.9995 does not appear as
    // 360 in the dump.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(e[i] - 360.0f) < 1e-3f) e[i] = 0.0f;
    return DumpFloats(&e.x, 3);
}

void Codec<AnimationCurve>::Load(AnimationCurve& v, const Json& j, LoadContext& ctx) {
    if (!j.is_array() || j.empty()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    v.keys.clear();
    // Runs parallel to v.keys. A flag is needed because a tangent of 0 is a valid explicit value
    // and cannot mark an absent one.
    std::vector<bool> hasTangents;
    const std::string base = ctx.pointer;
    for (size_t i = 0; i < j.size(); ++i) {
        const Json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
        for (const Json& n : k)
            if (!n.is_number()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
        // Only the range checks of this key use the longer pointer; errors about the shape or
        // order of the curve are reported at the curve itself.
        ctx.pointer = base + "/" + std::to_string(i);
        Keyframe f{LoadElement(k, 0, ctx), LoadElement(k, 1, ctx), 0, 0};
        if (k.size() == 4) {
            f.inTangent = LoadElement(k, 2, ctx);
            f.outTangent = LoadElement(k, 3, ctx);
        }
        ctx.pointer = base;
        // Times are compared after conversion to float, so 1.0 and 1.00000001 count as equal and
        // are refused. Strictly rising times also keep the divisor in slope from being zero.
        if (!v.keys.empty() && f.time <= v.keys.back().time)
            ctx.Fail("curve key times must increase");
        v.keys.push_back(f);
        hasTangents.push_back(k.size() == 4);
    }
    // Keys without tangents join their neighbours with straight lines.
    for (size_t i = 0; i < v.keys.size(); ++i) {
        // For keys [0, 0], [2, 1], [3, 5] the middle one gets inTangent 0.5 and outTangent 4. The
        // first key's inTangent and the last key's outTangent have no neighbour and stay 0.
        if (hasTangents[i]) continue;
        auto slope = [&](size_t a, size_t b) {
            return (v.keys[b].value - v.keys[a].value) / (v.keys[b].time - v.keys[a].time);
        };
        if (i > 0) v.keys[i].inTangent = slope(i - 1, i);
        if (i + 1 < v.keys.size()) v.keys[i].outTangent = slope(i, i + 1);
        // Distinct times can still overflow the division: a change of 1e38 over 0.001 is beyond
        // float range and gives infinity.
        if (!std::isfinite(v.keys[i].inTangent) || !std::isfinite(v.keys[i].outTangent))
            ctx.Fail("curve keys too close in time for the change of value between them");
    }
}
Json Codec<AnimationCurve>::Dump(const AnimationCurve& v) {
    Json a = Json::array();
    // Tangents are always written, so computed slopes come back as explicit ones on the next load.
    // Unlike DumpFloats, nothing is rounded.
    for (const Keyframe& k : v.keys) a.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return a;
}

}  // namespace hs
