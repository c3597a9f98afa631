#pragma once
// A string field that scene files may set only to one of a few names (a text alignment, a
// fill method, a primitive mesh). Game code reads and writes it as a plain string; loading
// checks the name so a typo is an error at load time instead of a silent default.
//
//   struct FillMethodNames {
//       static constexpr const char* kWhat = "fill method";
//       static constexpr std::array<const char*, 3> kNames{"horizontal", "vertical", "radial"};
//       static constexpr bool kAllowEmpty = false;
//   };
//   NamedChoice<FillMethodNames> fillMethod{"horizontal"};
#include <string>
#include <utility>

#include "engine/core/codec.h"

namespace hs {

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
        std::string out;
        for (const char* n : Names::kNames) out += (out.empty() ? "" : ", ") + std::string(n);
        return out;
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
