#pragma once
// Holds the mesh a MeshRenderer draws: a built-in primitive named in the scene, or a mesh
// game code builds at run time (a soldier's sight cone) straight into `mesh`.
#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/primitive_name.h"

namespace hs {

class MeshFilter : public Component {
  public:
    PrimitiveName primitive;  // "" for a mesh built in code
    Mesh mesh;

    // Fills `mesh` from `primitive` when one is named.
    void Awake() override;
};

}  // namespace hs
