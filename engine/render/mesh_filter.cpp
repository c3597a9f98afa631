#include "engine/render/mesh_filter.h"

#include "engine/core/reflection.h"

namespace hs {

const Mesh* MeshFilter::Current() const {
    // A shot or a crate does not copy its primitive: a crowd makes dozens of them a frame.
    if (mesh.vertices.empty() && !primitive.empty()) return Mesh::Primitive(primitive);
    return &mesh;
}

HS_COMPONENT(MeshFilter) {
    t.field("primitive", &MeshFilter::primitive);
}

}  // namespace hs
