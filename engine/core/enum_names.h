#pragma once
// Names that stand for values: an ease written "InOutSine" in a scene file, a log level shown
// as "warning" in the trace, a text alignment kept as the string "center". One table per type
// lists the names once, and reading, writing and the error for a wrong name all come from it,
// so a name a level designer may type is spelled the same in the file, the trace and the
// message that lists the valid ones.
//
//   constexpr EnumNames<LoopType, 3> kLoopNames{{{
//       {LoopType::Restart, "Restart"}, {LoopType::Yoyo, "Yoyo"}, ...
//   }}};
//   kLoopNames.Load(v, j, ctx, "loop type");  // "expected loop type (one of Restart, ...), got 7"
//
//   struct FillMethodNames {
//       static constexpr const char* kWhat = "fill method";
//       static constexpr std::array<const char*, 3> kNames{"horizontal", "vertical", "radial"};
//       static constexpr bool kAllowEmpty = false;
//   };
//   NamedChoice<FillMethodNames> fillMethod{"horizontal"};
#include <array>
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/codec.h"

namespace hs {

// "a, b, c" or, with `last` = " or ", "a, b or c".
template <class Range, class NameOfEntry>
std::string JoinNameList(const Range& entries, NameOfEntry nameOf, std::string_view last = ", ") {
    std::string out;
    size_t i = 0;
    for (const auto& e : entries) {
        if (i > 0) out += i + 1 == std::size(entries) ? last : std::string_view(", ");
        out += nameOf(e);
        ++i;
    }
    return out;
}

// An enum's values and their names, both ways.
template <class E, size_t N>
struct EnumNames {
    std::array<std::pair<E, const char*>, N> entries;

    // `fallback` for a value the table does not list (a number cast into the enum).
    const char* NameOf(E e, const char* fallback = "?") const {
        for (auto& [v, n] : entries)
            if (v == e) return n;
        return fallback;
    }
    bool Parse(std::string_view text, E& out) const {
        for (auto& [v, n] : entries)
            if (text == n) {
                out = v;
                return true;
            }
        return false;
    }
    std::string List(std::string_view last = ", ") const {
        return JoinNameList(
            entries, [](const auto& e) { return e.second; }, last);
    }
    // Reads a name; a wrong one fails with the list of valid names.
    void Load(E& v, const Json& j, LoadContext& ctx, std::string_view what) const {
        if (!j.is_string() || !Parse(j.get_ref<const std::string&>(), v))
            ctx.Fail("expected " + std::string(what) + " (one of " + List() + "), got " +
                     DescribeJson(j));
    }
};

// A string field that scene files may set only to one of a few names (a text alignment, a
// fill method, a primitive mesh). Game code reads and writes it as a plain string; loading
// checks the name so a typo is an error at load time instead of a silent default.
template <class Names>
struct NamedChoice : std::string {
    using std::string::string;
    using std::string::operator=;
    NamedChoice() = default;
    NamedChoice(const std::string& s) : std::string(s) {}
    NamedChoice(std::string&& s) : std::string(std::move(s)) {}

    static bool IsValid(const std::string& s) {
        if (s.empty()) return Names::kAllowEmpty;
        for (const char* n : Names::kNames)
            if (s == n) return true;
        return false;
    }
    static std::string List() {
        return JoinNameList(Names::kNames, [](const char* n) { return n; });
    }
};

template <class Names>
struct Codec<NamedChoice<Names>> {
    static std::string Name() { return Names::kWhat; }
    static void Load(NamedChoice<Names>& v, const Json& j, LoadContext& ctx) {
        if (j.is_string() && NamedChoice<Names>::IsValid(j.get_ref<const std::string&>())) {
            v = j.get<std::string>();
            return;
        }
        ctx.Fail("expected " + Name() + " (one of " + NamedChoice<Names>::List() +
                 (Names::kAllowEmpty ? ", or \"\"" : "") + "), got " + DescribeJson(j));
    }
    static Json Dump(const NamedChoice<Names>& v) { return static_cast<const std::string&>(v); }
};

}  // namespace hs
