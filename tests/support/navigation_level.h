#pragma once
// Level geometry for navigation tests, built in code: solid boxes the navigation bake sees.
#include "engine/engine.h"
#include "engine/navigation/navigation_static.h"
#include "engine/physics/collider.h"

namespace test_support {

// A solid box whose top face is walkable ground of `area` (or whose sides block).
inline hs::GameObject* StaticBox(hs::World& w, const char* name, hs::Vector3 center,
                                 hs::Vector3 size, int area = 0) {
    hs::GameObject* go = w.CreateGameObject(name);
    go->transform().SetPosition(center);
    go->AddComponent<hs::BoxCollider>()->size = size;
    go->AddComponent<hs::NavigationStatic>()->area = area;
    return go;
}

}  // namespace test_support
