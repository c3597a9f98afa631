#pragma once
// Components: the behaviour attached to game objects. The world calls the hooks
// (Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, contacts, OnDisable,
// OnDestroy); game code overrides the ones it needs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace hs {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct TypeInfo;

// The contact hooks a component type overrides, one bit each: the physics system calls only
// those, and skips pairs that no component on either side listens to.
enum ContactHook : unsigned char {
    kHookTriggerEnter = 1,
    kHookTriggerStay = 2,
    kHookTriggerExit = 4,
    kHookCollisionEnter = 8,
    kHookCollisionExit = 16,
    kAllContactHooks = 31,
};

class Component : public Object {
  public:
    Component() = default;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    World& world() const;
    const Time& time() const;
    const TypeInfo& type() const { return *type_; }
    const char* typeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // Routines run the first step at once, inside StartRoutine.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Calls the registered operation `name` of this component after `seconds` of game time.
    void Invoke(std::string_view name, float seconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view name);
    bool IsInvoking(std::string_view name) const;

    bool hasAwoken() const { return awoken_; }
    bool hasStarted() const { return started_; }
    bool isMarkedForDestroy() const { return markedForDestroy_; }
    // The contact hooks this component's type overrides (all of them for an unregistered type).
    unsigned char contactHooks() const;
    // Its registered type's number, -1 for a type that is not registered.
    int typeIndex() const { return typeIndex_; }

  private:
    friend class World;
    friend class GameObject;
    friend class Scheduler;
    void SetType(const TypeInfo* type);

    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    int typeIndex_ = -1;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool markedForDestroy_ = false;
    bool startedRoutine_ = false;  // has ever owned a routine (most components never do)
    size_t worldSlot_ = 0;         // where the world's component list holds it
};

using Behaviour = Component;

// `c` as a T, or none: dynamic_cast, whose failures compare type names, asked once per
// registered type on each thread and then answered from where that type holds its T.
template <class T>
T* ComponentAs(Component* c) {
    const int k = c ? c->typeIndex() : -1;
    if (k < 0) return dynamic_cast<T*>(c);
    constexpr std::ptrdiff_t kUnknown = PTRDIFF_MAX, kNotA = PTRDIFF_MIN;
    thread_local std::vector<std::ptrdiff_t> offsets;
    if (static_cast<size_t>(k) >= offsets.size())
        offsets.resize(static_cast<size_t>(k) + 1, kUnknown);
    std::ptrdiff_t& offset = offsets[static_cast<size_t>(k)];
    if (offset == kUnknown) {
        T* t = dynamic_cast<T*>(c);
        offset = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : kNotA;
        return t;
    }
    return offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
}

// Which contact hooks T overrides: a hook T leaves alone is still Component's own member.
template <class T>
constexpr unsigned char ContactHooksOf() {
    unsigned char hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(Collider&)>)
        hooks |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), void (Component::*)(Collider&)>)
        hooks |= kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), void (Component::*)(Collider&)>)
        hooks |= kHookTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter),
                                  void (Component::*)(const Collision&)>)
        hooks |= kHookCollisionEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit),
                                  void (Component::*)(const Collision&)>)
        hooks |= kHookCollisionExit;
    return hooks;
}

}  // namespace hs
