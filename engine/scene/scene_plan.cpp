/*
 * Turns parsed scene JSON into ObjectPlan trees and stops at the first mistake with a SceneError
 * that begins with the JSON pointer of the bad value. ParseObject checks an object's keys, reads
 * its own values through ReadValue, hands each component to ParseComponent and calls itself for
 * the children. No world is touched here: component field values are stored in the plan as JSON
 * and go through their codecs later, when a builder loads them. RethrowInFile is the outer layer,
 * with which a file loader puts the file name in front of the pointer.
 */
#include "engine/scene/scene_plan.h"

#include "engine/core/json_reader.h"
#include "engine/core/reflection.h"

namespace hs {

namespace {

// Codecs of the transform values (vectors, Euler angles) never ask for references or templates.
class ValueContext final : public LoadContext {
  public:
    void DeferReference(const std::string&, std::function<std::string(GameObject&)>) override {
        throw std::logic_error("object keys hold no references");
    }
    std::shared_ptr<const TemplateDoc> ResolveTemplate(const std::string&) override {
        throw std::logic_error("object keys hold no templates");
    }
};

// This list and the reads in ParseObject must agree: a key read there but not listed here is
// rejected as unknown, and a key listed but not read is accepted and ignored. The order here is
// the order shown in the error message.
constexpr const char* kObjectKeys[] = {"name",     "tag",      "layer", "active",     "keep",
                                       "position", "rotation", "scale", "components", "children"};

[[noreturn]] void Fail(const std::string& pointer, const std::string& what) {
    throw SceneError(pointer + ": " + what);
}

std::string Join(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

// Runs a codec outside any tree build. The pointer goes into the context first, so that an error
// raised through the context can say where the value stands.
template <class V>
V ReadValue(const Json& j, const std::string& pointer) {
    ValueContext ctx;
    ctx.pointer = pointer;
    V v{};
    Codec<V>::Load(v, j, ctx);
    return v;
}

// Checks the type before the JSON shape, so a misspelled type name is reported as such whatever
// its value looks like. Field names are checked here, but the values are not decoded yet.
ComponentPlan ParseComponent(const std::string& typeName, const Json& j,
                             const std::string& pointer) {
    const TypeInfo* type = Registry::Find(typeName);
    if (!type) Fail(pointer, "unknown component type \"" + typeName + "\"");
    if (!type->create)
        Fail(pointer, "component type \"" + typeName +
                          "\" is abstract: use one of the concrete types built on it");
    if (!j.is_object()) Fail(pointer, "expected an object of field values, got " + DescribeJson(j));
    ComponentPlan plan{type, pointer, {}};
    for (auto& [key, value] : j.items()) {
        std::string at = PointerAppend(pointer, key);
        const FieldInfo* field = type->FindField(key);
        if (!field) {
            std::vector<std::string> names;
            for (const FieldInfo& f : type->fields) names.push_back(f.name);
            Fail(at,
                 "unknown field \"" + key + "\" of " + typeName + " (fields: " + Join(names) + ")");
        }
        // The plan keeps its own copy of the value, but only points at the reflection entry, so
        // the registered type must outlive the plan.
        plan.fields.push_back(FieldPlan{field, value, at});
    }
    return plan;
}

}  // namespace

std::string PointerAppend(const std::string& base, const std::string& token) {
    return JsonPointerAppend(base, token);
}

// The bare throw raises the exception being handled again so that it can be sorted by type; with
// none in flight it ends the program. FileSceneError derives from SceneError and so must be caught
// first, or a nested error would get a second file name. Other exception types pass through
// unchanged.
void RethrowInFile(const std::string& file) {
    try {
        throw;
    } catch (const FileSceneError&) {
        throw;
    } catch (const SceneError& e) {
        throw FileSceneError(file + ": " + e.what());
    }
}

ObjectPlan ParseObject(const Json& j, const std::string& pointer, bool isRoot) {
    if (!j.is_object()) Fail(pointer, "expected an object, got " + DescribeJson(j));
    // All keys are checked before any value is read, so a misspelling such as "postion" is an
    // error instead of an object left silently at its default position.
    for (auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : kObjectKeys) known = known || key == k;
        if (!known) {
            std::vector<std::string> keys(std::begin(kObjectKeys), std::end(kObjectKeys));
            Fail(PointerAppend(pointer, key),
                 "unknown key \"" + key + "\" (object keys: " + Join(keys) + ")");
        }
    }

    ObjectPlan plan;
    plan.pointer = pointer;
    // Plain joining is enough for the fixed keys, which hold no "~" or "/". Names taken from the
    // file go through PointerAppend instead.
    auto at = [&](const char* key) { return pointer + "/" + key; };
    auto has = [&](const char* key) { return j.contains(key); };

    if (!has("name")) Fail(pointer, "missing \"name\" (every object needs a name)");
    plan.name = ReadValue<std::string>(j.at("name"), at("name"));
    if (has("tag")) plan.tag = ReadValue<std::string>(j.at("tag"), at("tag"));
    if (has("layer")) {
        const Json& layer = j.at("layer");
        plan.layer = ReadValue<int>(layer, at("layer"));
        // Compared as JSON numbers, so a huge value cannot wrap round into the range.
        if (layer < 0 || layer > 31)
            Fail(at("layer"), "expected a layer from 0 to 31, got " + layer.dump());
    }
    if (has("active")) plan.active = ReadValue<bool>(j.at("active"), at("active"));
    if (has("keep")) {
        // A child may still write "keep": false; only true is refused below the root.
        plan.keep = ReadValue<bool>(j.at("keep"), at("keep"));
        if (plan.keep && !isRoot)
            Fail(at("keep"), "only root objects can be kept across scene loads");
    }
    if (has("position")) plan.position = ReadValue<Vector3>(j.at("position"), at("position"));
    if (has("rotation")) plan.rotation = ReadValue<Quaternion>(j.at("rotation"), at("rotation"));
    if (has("scale")) plan.scale = ReadValue<Vector3>(j.at("scale"), at("scale"));

    if (has("components")) {
        const Json& comps = j.at("components");
        if (!comps.is_object())
            Fail(at("components"),
                 "expected an object of components by type name, got " + DescribeJson(comps));
        for (auto& [typeName, fields] : comps.items())
            plan.components.push_back(
                ParseComponent(typeName, fields, PointerAppend(at("components"), typeName)));
    }
    if (has("children")) {
        const Json& kids = j.at("children");
        if (!kids.is_array())
            Fail(at("children"), "expected a list of objects, got " + DescribeJson(kids));
        // Children are always parsed as non-roots, and the index becomes part of the pointer: the
        // third child of "/a" is "/a/children/2".
        for (size_t i = 0; i < kids.size(); ++i)
            plan.children.push_back(
                ParseObject(kids[i], at("children") + "/" + std::to_string(i), false));
    }
    return plan;
}

}  // namespace hs
