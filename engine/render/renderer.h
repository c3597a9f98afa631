#pragma once
// Renderers: what an object looks like. Each holds its own list of materials (copies, never
// shared), so a soldier flashing red leaves every other soldier alone. A renderer is drawn
// while it is enabled and its object active.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"
#include "engine/render/primitive_name.h"

namespace hs {

class Renderer : public Component {
  public:
    ~Renderer() override = 0;  // only the concrete renderers exist in scenes

    std::vector<Material> materials;

    // The first material; a plain white one is added when the list is empty.
    Material& material();
};

// Draws the mesh of the MeshFilter on the same object.
class MeshRenderer : public Renderer {};

// Draws a character model; without skeletal animation the model is a primitive mesh.
class SkinnedMeshRenderer : public Renderer {
  public:
    PrimitiveName mesh{"Capsule"};
};

}  // namespace hs
