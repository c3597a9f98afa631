/*
 * Owns an object's components and its transform, and searches for components by type. The searches
 * build on one another: the child and parent variants walk the transform links and run the
 * single-object search on each object they reach. Components marked for destruction stay in the
 * list but are passed over by these searches.
 */
#pragma once
// A scene object: name, tag, layer, activation, a transform and its components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace hs {

class World;
struct TypeInfo;

inline constexpr int kIgnoreRaycastLayer = 2;

class GameObject : public Object {
  public:
    GameObject(World& world, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // The scene the object lives in (0 = the loaded build scene; extra scenes get their own ids).
    int sceneId() const { return sceneId_; }
    bool keptAcrossLoads() const { return dontDestroyOnLoad_; }
    bool isMarkedForDestroy() const { return markedForDestroy_; }

    // The raw list, including components marked for destruction, which GetComponent skips; callers
    // that iterate it must check the mark themselves.
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The contact hooks its components override, together (ContactHook bits).
    unsigned char contactHooks() const { return contactHooks_; }

    // The first match in list order wins. ComponentAs relies on dynamic_cast, so T may also be a
    // base class, and a component of a derived type then matches.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->markedForDestroy_)
                if (auto* t = ComponentAs<T>(c.get())) return t;
        return nullptr;
    }
    // Appends to `out` without clearing it, which lets GetComponentsInChildren gather a whole
    // subtree in one vector.
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (auto& c : components_)
            if (!c->markedForDestroy_)
                if (auto* t = ComponentAs<T>(c.get())) out.push_back(t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // Tests this object too, not just its children: an inactive one returns null even if it
        // holds a T itself. Since activeInHierarchy_ starts false, a default search finds nothing
        // until the world activates the object.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* child : transform_.children())
            if (auto* t = child->gameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    // Depth first, parents before children: with root A, children B and C, and D under B, the
    // order is A, B, D, C. An inactive object cuts off its whole branch unless includeInactive is
    // set.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (Transform* child : transform_.children())
            child->gameObject().GetComponentsInChildren(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        // Starts at this object, so its own T is found before a parent's. Activity is not checked.
        for (const Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfo& type);

    // "Root/Child/Grandchild"
    std::string Path() const;

  private:
    friend class World;
    friend class SceneSwitcher;
    World& world_;
    Transform transform_;
    // Declared after transform_, so it is destroyed first and the transform still exists while
    // component destructors run.
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // becomes true when the world activates it
    bool dontDestroyOnLoad_ = false;
    bool markedForDestroy_ = false;
    unsigned char contactHooks_ = 0;
    size_t worldSlot_ = 0;   // where the world's object list holds it
    bool detached_ = false;  // being built by the scene loader; not yet in the world
    int sceneId_ = 0;
};

// These bodies need the complete GameObject, which component.h only forward-declares, so they
// follow the class here.
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace hs
