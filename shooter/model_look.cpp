/*
 * Keeps a soldier's own material list and its renderer in step: materials are copied out without
 * outlines, recoloured in the list and written back by ShowModelMaterials. Entries are matched by
 * position only, so the list must keep the order of the renderer's non-outline slots.
 */
#include "shooter/model_look.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/render/renderer.h"

namespace hs {

namespace {

bool IsOutline(const Material& m) {
    static constexpr std::string_view kOutline = "outline";
    // Only the material's characters are lowered, so kOutline itself must stay lower-case; the
    // cast is needed because tolower is undefined for negative char values.
    auto it = std::search(
        m.name.begin(), m.name.end(), kOutline.begin(), kOutline.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
    return it != m.name.end();
}

}  // namespace

std::vector<Material> ModelMaterialsOf(const SkinnedMeshRenderer* smr) {
    std::vector<Material> out;
    if (!smr) return out;
    for (const Material& m : smr->materials)
        if (!IsOutline(m)) out.push_back(m);
    return out;
}

void ShowModelMaterials(const std::vector<Material>& materials, SkinnedMeshRenderer* smr) {
    if (!smr) return;
    size_t next = 0;
    for (Material& slot : smr->materials) {
        if (next == materials.size()) return;
        // The index advances on model slots only: slots [A, outline, B] given [X, Y] become [X,
        // outline, Y].
        if (!IsOutline(slot)) slot = materials[next++];
    }
    // A renderer with fewer model slots than the list (a recruit wearing its leader's
    // colours) takes the rest as new slots.
    for (; next < materials.size(); ++next) smr->materials.push_back(materials[next]);
}

void SaveColors(const std::vector<Material>& materials, std::vector<Color>& out) {
    out.clear();
    for (const Material& m : materials) out.push_back(m.color);
}

void ReserveColors(const std::vector<Material>& materials, std::vector<Color>& saved,
                   std::vector<Color>& flashed) {
    saved.reserve(materials.size());
    flashed.reserve(materials.size());
}

void RestoreColors(std::vector<Material>& materials, const std::vector<Color>& saved,
                   SkinnedMeshRenderer* smr) {
    // With three materials and two saved colours, the third keeps its current colour.
    const size_t n = std::min(materials.size(), saved.size());
    for (size_t i = 0; i < n; ++i) materials[i].color = saved[i];
    ShowModelMaterials(materials, smr);
}

Routine FlashModel(std::vector<Material>& materials, Ref<SkinnedMeshRenderer> smr, Color flash,
                   RoutineHandle& engine, std::vector<Color>& saved) {
    // Must come before the recolouring, or the flash colour would be saved as the model's own.
    SaveColors(materials, saved);
    for (Material& m : materials) m.color = flash;
    ShowModelMaterials(materials, smr.get());
    co_await EndOfFrame();
    RestoreColors(materials, saved, smr.get());
    co_await NextFrame();
    engine.Reset();
}

}  // namespace hs
