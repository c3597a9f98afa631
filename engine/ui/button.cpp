/*
 * Reads button bindings from scene JSON, writes them back and runs them on a press. Load checks
 * the component type and operation at once, but leaves the target and its component to a deferred
 * callback that receives the object. A binding keeps names rather than a component pointer, so
 * Press looks the component up afresh each time, and logs and skips a binding it cannot resolve.
 */
#include "engine/ui/button.h"

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/core/world.h"

namespace hs {

namespace {

// Compares the exact dynamic type, so a component of a class derived from `type` does not match.
// The object keeps ownership of the returned component.
Component* FindComponentOfType(const GameObject& go, const TypeInfo& type) {
    for (const auto& c : go.components()) {
        const Component& comp = *c;
        if (!comp.isMarkedForDestroy() && std::type_index(typeid(comp)) == type.type)
            return c.get();
    }
    return nullptr;
}

// Points ctx at the binding while the key may be missing, then at the key itself for a wrong type:
// with base "/onClick/0", a numeric target is reported at "/onClick/0/target". The result refers
// into `j`, so `j` must outlive it. The code after each check relies on ctx.Fail not returning.
const std::string& RequireString(const Json& j, const char* key, LoadContext& ctx,
                                 const std::string& base) {
    ctx.pointer = base;
    auto it = j.find(key);
    if (it == j.end()) ctx.Fail(std::string("button binding needs \"") + key + "\"");
    ctx.pointer = base + "/" + key;
    if (!it->is_string()) ctx.Fail("expected string, got " + DescribeJson(*it));
    return it->get_ref<const std::string&>();
}

}  // namespace

void Codec<ButtonBinding>::Load(ButtonBinding& v, const Json& j, LoadContext& ctx) {
    v = ButtonBinding();
    if (!j.is_object()) ctx.Fail("expected " + Name() + ", got " + DescribeJson(j));
    const std::string base = ctx.pointer;
    for (auto& [key, value] : j.items())
        if (key != "target" && key != "component" && key != "operation") {
            ctx.pointer = base + "/" + key;
            ctx.Fail("unknown button binding field \"" + key +
                     "\" (fields: target, component, operation)");
        }

    v.component = RequireString(j, "component", ctx, base);
    const TypeInfo* type = Registry::Find(v.component);
    if (!type) ctx.Fail("unknown component type \"" + v.component + "\"");

    v.operation = RequireString(j, "operation", ctx, base);
    if (!type->FindOperation(v.operation))
        ctx.Fail("component " + v.component + " has no operation \"" + v.operation + "\"");

    const std::string& path = RequireString(j, "target", ctx, base);
    ButtonBinding* binding = &v;
    // The callback writes through the address of `v`, so the binding must stay where it is until
    // deferred references are resolved. An empty string from it means the target was accepted;
    // other text is the error.
    ctx.DeferReference(path, [binding, type](GameObject& go) -> std::string {
        binding->target = &go;
        if (!FindComponentOfType(go, *type)) return "object has no " + type->name;
        return {};
    });
    // RequireString left the pointer on "target"; the caller gets back the position it passed in.
    ctx.pointer = base;
}

Json Codec<ButtonBinding>::Dump(const ButtonBinding& v) {
    return Json{{"target", v.target ? Json(PathOf(v.target.get())) : Json(nullptr)},
                {"component", v.component},
                {"operation", v.operation}};
}

void Button::Press() {
    if (!interactable || !isActiveAndEnabled() || isMarkedForDestroy()) return;
    // By index, on a copy: an operation may change this button's bindings.
    for (size_t i = 0; i < onClick.size(); ++i) {
        const ButtonBinding binding = onClick[i];
        auto fail = [&](const std::string& why) {
            world().log().Error("Button " + gameObject().Path() + ": onClick " + std::to_string(i) +
                                " (" + binding.component + "." + binding.operation + "): " + why);
        };
        GameObject* target = binding.target.get();
        if (!target) {
            fail("the target object is gone");
            continue;
        }
        const TypeInfo* type = Registry::Find(binding.component);
        Component* c = type ? FindComponentOfType(*target, *type) : nullptr;
        if (!c) {
            fail(target->Path() + " has no " + binding.component);
            continue;
        }
        world().CallOperation(*c, binding.operation);
    }
}

HS_COMPONENT(Button) {
    t.inherit<UIElement>();
    t.field("label", &Button::label);
    t.field("interactable", &Button::interactable);
    t.field("onClick", &Button::onClick);
    t.op("Press", &Button::Press);
}

}  // namespace hs
