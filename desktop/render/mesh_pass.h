#pragma once
// Solid and see-through meshes: mesh renderers (a built-in primitive or a mesh built at run
// time) and character models. The frame's draws are listed first, then drawn opaque first,
// outline shells next, and see-through ones last from back to front.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/render/frame_view.h"
#include "desktop/render/gl.h"
#include "desktop/render/gl_program.h"
#include "desktop/render/gpu_mesh.h"
#include "desktop/render/lighting.h"
#include "engine/core/math.h"
#include "engine/render/primitive_name.h"

namespace hs {
class MeshFilter;
class MeshRenderer;
class SkinnedMeshRenderer;
class Renderer;
}  // namespace hs

namespace hs::desktop {

class MeshPass {
  public:
    bool Init(std::string* error);

    void Begin();
    void Add(const MeshRenderer& renderer, const FrameView& view);
    void Add(const SkinnedMeshRenderer& renderer, const FrameView& view);
    void Draw(const FrameView& view, const Lighting& lighting);

  private:
    struct Item {
        const FixedMesh* fixed = nullptr;  // one of the two
        const Mesh* built = nullptr;       // owned by the object's MeshFilter; this frame only
        Matrix4 model{1.0f};
        Color color{1, 1, 1, 1};
        Vector3 emission{0, 0, 0};
        float depth = 0;
        bool outlined = false;
        Color outlineColor{1, 1, 1, 1};
        float outlinePixels = 0;
    };
    struct Uniforms {
        GLint model, normalMatrix, viewProj, outlinePixels, viewport;
        GLint color, emission, lightDir, lightColor, ambient, vertexNormals, unlit;
    };

    const FixedMesh* Primitive(std::string_view name) const;
    void AddItem(const Renderer& renderer, const FixedMesh* fixed, const Mesh* built,
                 const FrameView& view);
    void DrawItem(const Item& item);

    GlProgram program_;
    Uniforms u_{};
    std::array<FixedMesh, PrimitiveMeshNames::kNames.size()> primitives_;
    StreamMesh stream_;
    std::vector<Item> opaque_;
    std::vector<Item> transparent_;
};

}  // namespace hs::desktop
