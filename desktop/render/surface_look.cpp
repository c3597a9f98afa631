/*
 * Reads a renderer's materials in one walk and sorts them by name into the model's own look and
 * the outline's, leaving the white defaults where neither kind is found.
 */
#include "desktop/render/surface_look.h"

#include <string>

#include "engine/render/outline.h"
#include "engine/render/renderer.h"

namespace hs::desktop {

namespace {
bool IsOutlineMaterial(const std::string& name) {
    return name == Outline::kMaskMaterial || name == Outline::kFillMaterial;
}
}  // namespace

SurfaceLook LookOf(const Renderer& renderer) {
    static const std::string kEmissionColor = "_EmissionColor";
    SurfaceLook look;
    bool haveModel = false;
    for (const Material& m : renderer.materials) {
        if (IsOutlineMaterial(m.name)) {
            look.outlined = true;
            // With several outline materials the last one sets the colour, whereas the model keeps
            // its first.
            look.outlineColor = m.color;
        } else if (!haveModel) {
            haveModel = true;
            look.color = m.color;
            if (m.HasColor(kEmissionColor)) look.emission = Vector3(m.GetColor(kEmissionColor));
        }
    }
    return look;
}

}  // namespace hs::desktop
