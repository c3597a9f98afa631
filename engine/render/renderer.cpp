/*
 * Registers the renderers' scene fields and supplies a first material on demand, so merely asking
 * for one can lengthen the list.
 */
#include "engine/render/renderer.h"

#include "engine/core/reflection.h"

namespace hs {

// Though pure virtual, it needs a body because derived destructors call it.
Renderer::~Renderer() = default;

Material& Renderer::material() {
    if (materials.empty()) materials.emplace_back("Default-Material");
    return materials.front();
}

HS_COMPONENT(Renderer) {
    t.field("materials", &Renderer::materials);
}

HS_COMPONENT(MeshRenderer) {
    t.inherit<Renderer>();
}

HS_COMPONENT(SkinnedMeshRenderer) {
    t.inherit<Renderer>();
    t.field("mesh", &SkinnedMeshRenderer::mesh);
}

}  // namespace hs
