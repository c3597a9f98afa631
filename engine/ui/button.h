#pragma once
// A UI button bound to component operations: a press runs each binding in order, calling the
// named operation on the first component of the named type on the target object.
//
// Scene form of a binding: {"target": "GameManager", "component": "GameManager",
//                           "operation": "StartAction"}
// Loading checks that the component type exists, has that operation, and that the target
// object carries such a component.
#include <string>
#include <vector>

#include "engine/core/codec.h"
#include "engine/core/ref.h"
#include "engine/ui/ui_element.h"

namespace hs {

class GameObject;

struct ButtonBinding {
    Ref<GameObject> target;
    std::string component;
    std::string operation;
};

template <>
struct Codec<ButtonBinding> {
    static std::string Name() { return "button binding {target, component, operation}"; }
    static void Load(ButtonBinding& v, const Json& j, LoadContext& ctx);
    static Json Dump(const ButtonBinding& v);
};

class Button : public UIElement {
  public:
    std::string label;
    bool interactable = true;
    std::vector<ButtonBinding> onClick;

    // Runs the bindings when the button is interactable, enabled and on an active object.
    // A binding whose target or component is gone logs an error and the rest still run.
    void Press();
};

}  // namespace hs
