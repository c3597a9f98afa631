/*
 * Follows chosen values of the world and traces them when they change. Parsing resolves the
 * component type and field once, so a misspelt name fails before the run. The object or component
 * itself is looked up again at each sample, which lets a path name something that appears later or
 * is replaced. The watcher remembers the last JSON text per path and stays silent while it is the
 * same.
 */
#include "cli/watch.h"

#include <stdexcept>

#include "cli/object_paths.h"
#include "cli/trace.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs::cli {

namespace {

// Splits target at its first dot and looks up both halves. text is the whole option and serves
// only the messages.
const FieldInfo* CheckedField(const std::string& text, const std::string& target,
                              std::string& typeName) {
    size_t dot = target.find('.');
    // Both halves must be non-empty, so "Type", ".Field" and "Type." are refused.
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
        throw std::invalid_argument(
            "--watch " + text +
            ": expected Object/Path:active, Object/Path:position, Object/Path:Component.Field "
            "or Component.Field");
    typeName = target.substr(0, dot);
    std::string fieldName = target.substr(dot + 1);
    const TypeInfo* type = Registry::Find(typeName);
    if (!type)
        throw std::invalid_argument("--watch " + text + ": unknown component type \"" + typeName +
                                    "\"");
    const FieldInfo* field = type->FindField(fieldName);
    if (!field) {
        std::string names;
        // Lists the fields that do exist, to help with a misspelt one.
        for (const FieldInfo& f : type->fields) names += (names.empty() ? "" : ", ") + f.name;
        throw std::invalid_argument("--watch " + text + ": " + typeName + " has no field \"" +
                                    fieldName + "\" (fields: " + names + ")");
    }
    return field;
}

}  // namespace

WatchPath ParseWatchPath(const std::string& text) {
    WatchPath w;
    w.text = text;
    // Splits at the last colon, so object names may contain colons: "A:B:active" watches the
    // object "A:B".
    size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        w.kind = WatchPath::Kind::TypeField;
        // Without a colon the whole text is the Component.Field part.
        w.field = CheckedField(text, text, w.typeName);
        return w;
    }
    w.objectPath = text.substr(0, colon);
    std::string what = text.substr(colon + 1);
    if (w.objectPath.empty())
        throw std::invalid_argument("--watch " + text + ": the object path before ':' is empty");
    if (what == "active")
        w.kind = WatchPath::Kind::Active;
    else if (what == "activeInHierarchy")
        w.kind = WatchPath::Kind::ActiveInHierarchy;
    else if (what == "position")
        w.kind = WatchPath::Kind::Position;
    else {
        // Whatever is not one of the three keywords must be Component.Field: "A/B:Type.Field"
        // gives the object "A/B" and the type "Type".
        w.kind = WatchPath::Kind::ObjectField;
        w.field = CheckedField(text, what, w.typeName);
    }
    return w;
}

std::optional<Json> ReadWatch(const World& world, const WatchPath& w) {
    const Component* c = nullptr;
    if (w.kind == WatchPath::Kind::TypeField) {
        // Searched afresh each time, so the value may come from a different component than in the
        // last frame.
        c = FindFirstActiveComponent(world, w.typeName);
    } else {
        const GameObject* go = FindObjectByPath(world, w.objectPath);
        if (!go) return std::nullopt;
        switch (w.kind) {
            case WatchPath::Kind::Active:
                return Json(go->activeSelf());
            case WatchPath::Kind::ActiveInHierarchy:
                return Json(go->activeInHierarchy());
            case WatchPath::Kind::Position:
                return Codec<Vector3>::Dump(go->transform().position());
            // Only ObjectField gets here, since TypeField was handled above.
            default:
                c = FindComponentOn(*go, w.typeName);
        }
    }
    if (!c) return std::nullopt;
    // The field was looked up on typeName, so it may only be applied to a component found by that
    // same name.
    Json v = w.field->dump(*c);
    TidyFloats(v);
    return v;
}

Watcher::Watcher(std::vector<WatchPath> paths) {
    for (WatchPath& p : paths) slots_.push_back({std::move(p), false, {}});
}

void Watcher::Sample(const World& world, const TraceClock& clock, TraceWriter& trace) {
    for (Slot& s : slots_) {
        std::optional<Json> v = ReadWatch(world, s.path);
        // Once a path has resolved, a missing value no longer skips but becomes null below.
        if (!v && !s.everResolved) continue;  // not there yet: nothing to say
        s.everResolved = true;
        Json value = v ? std::move(*v) : Json(nullptr);
        std::string text = value.dump();
        if (text == s.last) continue;
        s.last = std::move(text);
        trace.Watch(clock, s.path.text, value);
    }
}

}  // namespace hs::cli
