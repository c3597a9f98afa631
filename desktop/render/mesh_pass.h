#pragma once
// Solid and see-through meshes: mesh renderers (a built-in primitive or a mesh built at run
// time) and character models (drawn as a posed body, CharacterRig). The frame's draws are
// listed first, then drawn opaque first, outline shells next, and see-through ones last from
// back to front.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/render/character_rig.h"
#include "desktop/render/frame_view.h"
#include "desktop/render/gl.h"
#include "desktop/render/gl_program.h"
#include "desktop/render/gpu_mesh.h"
#include "desktop/render/lighting.h"
#include "desktop/render/surface_look.h"
#include "engine/core/math.h"
#include "engine/render/primitive_name.h"

namespace hs {
class GameObject;
class MeshFilter;
class MeshRenderer;
class SkinnedMeshRenderer;
class Renderer;
}  // namespace hs

namespace hs::desktop {

class MeshPass {
  public:
    bool Init(std::string* error);

    // `now` is the world's game time, which the characters' strides keep.
    void Begin(double now);
    void Add(const MeshRenderer& renderer, const FrameView& view);
    void Add(const SkinnedMeshRenderer& renderer, const FrameView& view);
    void Draw(const FrameView& view, const Lighting& lighting);

    // The frame's solid draws, for the object-id pass: the object whose renderer made draw i,
    // and the shape alone (transform set in `modelLocation`, winding and culling as drawn).
    size_t solidCount() const { return opaque_.size(); }
    const GameObject* SolidOwner(size_t i) const { return opaque_[i].owner; }
    void DrawSolidShape(size_t i, GLint modelLocation);

  private:
    struct Item {
        const FixedMesh* fixed = nullptr;   // one of the two
        const Mesh* built = nullptr;        // owned by the object's MeshFilter; this frame only
        const GameObject* owner = nullptr;  // the renderer's object; this frame only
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
                 const Matrix4& model, const SurfaceLook& look, const FrameView& view);
    void DrawShape(const Item& item);
    void DrawItem(const Item& item);

    GlProgram program_;
    Uniforms u_{};
    std::array<FixedMesh, PrimitiveMeshNames::kNames.size()> primitives_;
    FixedMesh coarseSphere_, coarseCapsule_;  // the rounded parts of characters' bodies
    StreamMesh stream_;
    CharacterRig rig_;
    double now_ = 0;
    std::vector<Item> opaque_;
    std::vector<Item> transparent_;
};

}  // namespace hs::desktop
