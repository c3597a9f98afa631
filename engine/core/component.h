#pragma once
// Components: the behaviour attached to game objects. The world calls the hooks
// (Awake, OnEnable, Start, Update, LateUpdate, FixedUpdate, contacts, OnDisable,
// OnDestroy); game code overrides the ones it needs.
#include <string_view>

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

  private:
    friend class World;
    friend class GameObject;
    friend class Scheduler;
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool markedForDestroy_ = false;
};

using Behaviour = Component;

}  // namespace hs
