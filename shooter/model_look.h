#pragma once
// A soldier's model materials: the materials of its skinned renderer without the outline
// materials the outline component adds. Soldiers keep them as their own list (the combatant
// contract hands it out) and write it back to the renderer whenever they recolour it.
#include <vector>

#include "engine/engine.h"
#include "engine/render/material.h"

namespace hs {

class SkinnedMeshRenderer;

// The renderer's materials whose lower-case name does not contain "outline", in order.
std::vector<Material> ModelMaterialsOf(const SkinnedMeshRenderer* smr);
// Shows `materials` on the renderer's non-outline slots, in order (outline slots stay).
void ShowModelMaterials(const std::vector<Material>& materials, SkinnedMeshRenderer* smr);
// The main colour of every material, in order.
void SaveColors(const std::vector<Material>& materials, std::vector<Color>& out);
// Sizes lists of saved colours for the model's materials, when its materials are known: a
// soldier's first hit in a battle then allocates nothing.
void ReserveColors(const std::vector<Material>& materials, std::vector<Color>& saved,
                   std::vector<Color>& flashed);
// Gives the materials the saved colours back, in order, and shows them.
void RestoreColors(std::vector<Material>& materials, const std::vector<Color>& saved,
                   SkinnedMeshRenderer* smr);

// The hit flash: every model material shows `flash` (raw channel values, so it can glow far
// above white) in exactly one rendered frame, then its own colour again; `engine` is the
// soldier's BlinkingEngine, cleared one frame later so no second flash starts meanwhile.
// Start it from the soldier's own component: the routine reads the soldier's fields, and keeps
// the colours in `saved`, the soldier's own list (its capacity serves every later flash).
Routine FlashModel(std::vector<Material>& materials, Ref<SkinnedMeshRenderer> smr, Color flash,
                   RoutineHandle& engine, std::vector<Color>& saved);

}  // namespace hs
