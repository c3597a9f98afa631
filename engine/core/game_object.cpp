/*
 * Sends activation changes and component creation through WorldAccess, so the world takes part in
 * both.
 */
#include "engine/core/game_object.h"

#include "engine/core/reflection.h"
#include "engine/core/world_internal.h"

namespace hs {

GameObject::GameObject(World& world, std::string n)
    : name(std::move(n)), world_(world), transform_(*this) {}

GameObject::~GameObject() {
    EndLife();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    WorldAccess::OnActiveChanged(world_, *this);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    return WorldAccess::AddComponent(world_, *this, type);
}

std::string GameObject::Path() const {
    std::string p = name;
    // Climbs from the parent to the root, putting each name in front: "Grandchild" becomes
    // "Child/Grandchild", then "Root/Child/Grandchild". A root object yields just its name.
    for (const Transform* t = transform_.parent(); t; t = t->parent())
        p = t->gameObject().name + "/" + p;
    return p;
}

}  // namespace hs
