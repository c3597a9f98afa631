#pragma once
// Holds the mesh a MeshRenderer draws: a built-in primitive named in the scene, which every
// filter naming it shares, or a mesh game code builds at run time (a soldier's sight cone)
// straight into `mesh`.
#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/primitive_name.h"

namespace hs {

class MeshFilter : public Component {
  public:
    PrimitiveName primitive;  // "" for a mesh built in code
    Mesh mesh;                // built in code; left empty for a named primitive

    // The mesh held: the named primitive while `mesh` is empty, else `mesh`.
    const Mesh* Current() const;
};

}  // namespace hs
