/*
 * Adds a mask and a fill material to each mesh renderer found under the object on enable, and
 * remembers those renderers so that disabling takes the materials off the same ones, even if the
 * hierarchy has changed since.
 */
#include "engine/render/outline.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/renderer.h"

namespace hs {

namespace {
// Removes the last material called `name` (the one the outline appended).
void RemoveLast(std::vector<Material>& materials, const char* name) {
    auto it = std::find_if(materials.rbegin(), materials.rend(),
                           [name](const Material& m) { return m.name == name; });
    // base() of a reverse iterator refers to the element after the match, so it is advanced once
    // first: for a match at index 2, base() alone would give index 3.
    if (it != materials.rend()) materials.erase(std::next(it).base());
}
}  // namespace

void Outline::OnEnable() {
    std::vector<Renderer*> renderers;
    gameObject().GetComponentsInChildren(renderers, true);
    outlined_.clear();
    for (Renderer* r : renderers) {
        if (!dynamic_cast<MeshRenderer*>(r) && !dynamic_cast<SkinnedMeshRenderer*>(r)) continue;
        r->materials.emplace_back(kMaskMaterial, OutlineColor);
        r->materials.emplace_back(kFillMaterial, OutlineColor);
        outlined_.emplace_back(r);
    }
}

void Outline::OnDisable() {
    for (const Ref<Renderer>& ref : outlined_) {
        // A renderer may have been destroyed while the outline was on.
        if (Renderer* r = ref.get()) {
            RemoveLast(r->materials, kFillMaterial);
            RemoveLast(r->materials, kMaskMaterial);
        }
    }
    outlined_.clear();
}

HS_COMPONENT(Outline) {
    t.field("OutlineColor", &Outline::OutlineColor);
    t.field("OutlineWidth", &Outline::OutlineWidth);
    t.field("OutlineMode", &Outline::OutlineMode);
}

}  // namespace hs
