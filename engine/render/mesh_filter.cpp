/*
 * Gives the filter its own copy of a named primitive when it wakes.
 */
#include "engine/render/mesh_filter.h"

#include "engine/core/reflection.h"

namespace hs {

void MeshFilter::Awake() {
    if (primitive.empty()) return;
    if (const Mesh* m = Mesh::Primitive(primitive)) mesh = *m;
}

HS_COMPONENT(MeshFilter) {
    t.field("primitive", &MeshFilter::primitive);
}

}  // namespace hs
