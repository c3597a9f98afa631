#pragma once
// A component base for types that want one live instance per game: the first to wake
// registers itself, any later one destroys its own object, and reading `instance` when
// there is none finds one in the loaded scenes or makes one.
#include <string>

#include "engine/engine.h"

namespace hs {

template <class T>
class Singleton : public Component {
  public:
    // Turns on the base's log lines (registration, duplicates, a missing instance).
    static inline bool verbose = false;
    // The registered instance's object survives scene loads.
    bool keepAlive = false;

    // The registered instance; when there is none, the first active T of the loaded scenes,
    // or else a new object named after T carrying a new T.
    static T* instance();
    static bool isInstanceAlive() { return static_cast<bool>(_instance); }

    // Registers this component, or destroys this object when another T is already live.
    // Derived types that need their own creation step call this first.
    void Awake() override;

  private:
    static inline Ref<T> _instance;
};

template <class T>
T* Singleton<T>::instance() {
    if (_instance) return _instance.get();
    World* world = World::Current();
    if (!world) return nullptr;
    if (T* found = world->FindObjectOfType<T>()) {
        _instance = found;
        return found;
    }
    // Adding it runs its creation hook, which registers it.
    GameObject* go = world->CreateGameObject(ComponentTypeName(typeid(T)));
    T* made = go->AddComponent<T>();
    _instance = made;
    return _instance.get();
}

template <class T>
void Singleton<T>::Awake() {
    Log& log = world().log();
    if (_instance && _instance.get() != this) {
        if (verbose)
            log.Info("SingleAccessPoint, Destroy duplicate instance " + gameObject().name + " of " +
                     _instance->gameObject().name);
        world().Destroy(&gameObject());
        return;
    }
    _instance = GetComponent<T>();
    if (keepAlive) world().DontDestroyOnLoad(&gameObject());
    if (!verbose) return;
    if (!_instance)
        log.Error("SingleAccessPoint<" + ComponentTypeName(typeid(T)) + "> Instance null in Awake");
    else
        log.Info(std::string("SingleAccessPoint instance found ") + _instance->typeName());
}

}  // namespace hs
