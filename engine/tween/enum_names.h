#pragma once
// Codecs for enums written in scene files by name ("InOutSine", "Yoyo") rather than number.
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/codec.h"

namespace hs {

template <class E, size_t N>
struct EnumNames {
    std::array<std::pair<E, const char*>, N> entries;

    const char* NameOf(E e) const {
        for (auto& [v, n] : entries)
            if (v == e) return n;
        return "?";
    }
    bool Parse(std::string_view text, E& out) const {
        for (auto& [v, n] : entries)
            if (text == n) {
                out = v;
                return true;
            }
        return false;
    }
    std::string List() const {
        std::string s;
        for (auto& [v, n] : entries) {
            if (!s.empty()) s += ", ";
            s += n;
        }
        return s;
    }
    // Reads a name; a wrong one fails with the list of valid names.
    void Load(E& v, const Json& j, LoadContext& ctx, std::string_view what) const {
        if (!j.is_string() || !Parse(j.get<std::string>(), v))
            ctx.Fail("expected " + std::string(what) + " (one of " + List() + "), got " +
                     DescribeJson(j));
    }
};

}  // namespace hs
