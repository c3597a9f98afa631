/*
 * Looks up objects and components by name in a World, and tidies numbers for output.
 * FindObjectByPath matches the first part of a path against objects without a parent and leaves
 * the rest to Descend; the lookups give null when nothing matches.
 */
#include "cli/object_paths.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs::cli {

namespace {

bool Alive(const GameObject& go) {
    return !go.isMarkedForDestroy();
}

// Searches depth first and backtracks: if two children are named "A" and only the second has a
// "B", "A/B" still finds it. An empty rest means `from` itself.
GameObject* Descend(GameObject& from, std::string_view rest) {
    if (rest.empty()) return &from;
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    std::string_view tail =
        slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (slash != std::string_view::npos && tail.empty()) return nullptr;  // "A/" names nothing
    for (Transform* child : from.transform().children()) {
        GameObject& c = child->gameObject();
        if (!Alive(c) || c.name != part) continue;
        if (GameObject* hit = Descend(c, tail)) return hit;
    }
    return nullptr;
}

}  // namespace

GameObject* FindObjectByPath(const World& world, std::string_view path) {
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Without this test "Root/" would find Root, because Descend takes an empty rest as a match.
    if (slash != std::string_view::npos && rest.empty()) return nullptr;
    for (const auto& o : world.objects()) {
        if (!o || o->transform().parent() || !Alive(*o) || o->name != first) continue;
        if (GameObject* hit = Descend(*o, rest)) return hit;
    }
    return nullptr;
}

Component* FindComponentOn(const GameObject& go, std::string_view typeName) {
    for (const auto& c : go.components())
        if (!c->isMarkedForDestroy() && typeName == c->typeName()) return c.get();
    return nullptr;
}

Component* FindFirstActiveComponent(const World& world, std::string_view typeName) {
    for (Component* c : world.components())
        if (c && !c->isMarkedForDestroy() && c->gameObject().activeInHierarchy() &&
            typeName == c->typeName())
            return c;
    return nullptr;
}

void TidyFloats(Json& j) {
    if (j.is_number_float()) {
        double d = j.get<double>();
        if (!std::isfinite(d)) return;
        float f = static_cast<float>(d);
        // A double that is no exact float value keeps its full precision.
        if (static_cast<double>(f) != d) return;
        char buf[32];
        // Nine significant digits are enough to identify a float. For 0.125, "0.1" and "0.12" read
        // back differently and "0.125" matches at three.
        for (int digits = 1; digits <= 9; ++digits) {
            std::snprintf(buf, sizeof buf, "%.*g", digits, d);
            if (std::strtof(buf, nullptr) == f) {
                double tidy = std::strtod(buf, nullptr);
                // Negative zero compares equal to 0.0 and is replaced by plain zero.
                j = tidy == 0.0 ? 0.0 : tidy;
                return;
            }
        }
        return;
    }
    if (j.is_array() || j.is_object())
        for (auto& e : j) TidyFloats(e);
}

// 1.23456789 becomes 1.234568; -0.0000001 rounds to negative zero, which the last line turns into
// 0.
double Round6(double v) {
    double r = std::round(v * 1e6) / 1e6;
    return r == 0.0 ? 0.0 : r;
}

}  // namespace hs::cli
