/*
 * Collects the frame's renderers as draw items and then issues them all with one surface program.
 * Init must have succeeded and Begin must open each frame; the Add calls then resolve shape,
 * matrix and look, and AddItem files the result as solid or blended. Draw plays both lists back.
 * Items point at meshes and objects they do not own, so those must outlive every use of the lists.
 * The solid list keeps its order until the next Begin, which lets DrawSolidShape replay it by
 * index under another program.
 */
#include "desktop/render/mesh_pass.h"

#include <algorithm>
#include <cmath>

#include "desktop/render/rig_meshes.h"
#include "desktop/render/shaders.h"
#include "desktop/render/surface_look.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/outline.h"
#include "engine/render/renderer.h"

namespace hs::desktop {

namespace {
// Below this a surface counts as see-through and is blended.
constexpr float kOpaqueAlpha = 0.999f;
constexpr float kDefaultOutlinePixels = 2;

// One vertex below the threshold is enough: the whole mesh is then blended, since a mesh is drawn
// in a single call.
bool AnyTranslucent(const std::vector<Color>& colors) {
    for (const Color& c : colors)
        if (c.a < kOpaqueAlpha) return true;
    return false;
}
}  // namespace

bool MeshPass::Init(std::string* error) {
    if (!program_.Build("surface", kSurfaceVertexShader, kSurfaceFragmentShader, error))
        return false;
    const GlProgram& p = program_;
    // Filled by position, so this order must match the fields of Uniforms. They all have the same
    // type, and a swapped pair would still compile.
    u_ = {p.Uniform("uModel"),         p.Uniform("uNormalMatrix"),  p.Uniform("uViewProj"),
          p.Uniform("uOutlinePixels"), p.Uniform("uViewport"),      p.Uniform("uColor"),
          p.Uniform("uEmission"),      p.Uniform("uLightDir"),      p.Uniform("uLightColor"),
          p.Uniform("uAmbient"),       p.Uniform("uVertexNormals"), p.Uniform("uUnlit")};
    // Slot i holds the mesh named kNames[i], the pairing Primitive() relies on to turn a name into
    // an uploaded copy.
    for (size_t i = 0; i < primitives_.size(); ++i) {
        const Mesh* mesh = Mesh::Primitive(PrimitiveMeshNames::kNames[i]);
        if (!mesh) {
            if (error) *error = std::string("no built-in mesh ") + PrimitiveMeshNames::kNames[i];
            return false;
        }
        primitives_[i].Upload(*mesh);
    }
    coarseSphere_.Upload(CoarseSphere());
    coarseCapsule_.Upload(CoarseCapsule());
    stream_.Create();
    opaque_.reserve(1024);
    transparent_.reserve(128);
    return true;
}

const FixedMesh* MeshPass::Primitive(std::string_view name) const {
    for (size_t i = 0; i < primitives_.size(); ++i)
        if (name == PrimitiveMeshNames::kNames[i]) return &primitives_[i];
    return nullptr;
}

// Comes before any Add, which poses characters at now_. Clearing keeps the vectors' capacity, so a
// steady scene stops allocating.
void MeshPass::Begin(double now) {
    now_ = now;
    opaque_.clear();
    transparent_.clear();
}

void MeshPass::Add(const MeshRenderer& renderer, const FrameView& view) {
    const MeshFilter* filter = renderer.GetComponent<MeshFilter>();
    if (!filter) return;
    const Mesh* mesh = filter->Current();
    if (!mesh) return;
    // A named primitive is drawn from its uploaded copy; a mesh built in code as it stands.
    const FixedMesh* fixed = mesh == &filter->mesh ? nullptr : Primitive(filter->primitive);
    const Mesh* built = nullptr;
    // A name that matches no uploaded primitive also lands here, and its mesh is streamed like one
    // built in code.
    if (!fixed) {
        if (mesh->vertices.empty() || mesh->triangles.size() < 3) return;
        built = mesh;
    }
    Matrix4 model = renderer.transform().localToWorldMatrix();
    // A shoe goes where the character's foot is posed.
    const SkinnedMeshRenderer* wearer = nullptr;
    int foot = 0;
    // rig_ is shared by all characters, so the wearer is posed here before its foot is read. Shoes
    // and bodies can therefore be added in any order.
    if (CharacterRig::ShoeOf(renderer.gameObject(), &wearer, &foot)) {
        rig_.Pose(*wearer, now_);
        const Matrix4 wearerModel = wearer->transform().localToWorldMatrix();
        // The shoe is taken into the wearer's space, moved by the foot matrix and brought back to
        // the world. That needs an inverse, so a wearer scaled to almost nothing is left out: a
        // scale of 0.00005 on each axis gives a determinant of about 1.25e-13, and the shoe keeps
        // its own matrix.
        if (std::abs(glm::determinant(glm::mat3(wearerModel))) > 1e-12f)
            model = wearerModel * rig_.FootMatrix(foot) * glm::inverse(wearerModel) * model;
    }
    AddItem(renderer, fixed, built, model, LookOf(renderer), view);
}

void MeshPass::Add(const SkinnedMeshRenderer& renderer, const FrameView& view) {
    const Matrix4 model = renderer.transform().localToWorldMatrix();
    const SurfaceLook look = LookOf(renderer);
    rig_.Pose(renderer, now_);
    const FixedMesh* cube = Primitive("Cube");
    for (const CharacterRig::Part& part : rig_) {
        const FixedMesh* shape = part.shape == CharacterRig::Shape::Sphere    ? &coarseSphere_
                                 : part.shape == CharacterRig::Shape::Capsule ? &coarseCapsule_
                                                                              : cube;
        SurfaceLook partLook = look;
        // Outfit parts are tinted by the renderer's colour: 0.5 red on a 0.8 red part gives 0.4.
        // Other parts keep their own colour and do not glow, but still take the renderer's alpha,
        // so the character fades as a whole.
        if (part.outfit) {
            partLook.color = Color(Vector3(look.color) * Vector3(part.color), look.color.a);
        } else {
            partLook.color = Color(Vector3(part.color), look.color.a);
            partLook.emission = vec3::zero;
        }
        // AddItem copies the matrix, so the item survives the next Pose overwriting rig_.
        AddItem(renderer, shape, nullptr, model * part.local, partLook, view);
    }
}

void MeshPass::AddItem(const Renderer& renderer, const FixedMesh* fixed, const Mesh* built,
                       const Matrix4& model, const SurfaceLook& look, const FrameView& view) {
    Item item;
    item.fixed = fixed;
    item.built = built;
    item.owner = &renderer.gameObject();
    item.model = model;
    // A zero scale on any axis (a pickup shrunk away) leaves nothing to see.
    if (std::abs(glm::determinant(glm::mat3(item.model))) < 1e-12f) return;
    item.color = look.color;
    item.emission = look.emission;
    // Measured at the model's origin, not its nearest point, so large see-through meshes are
    // sorted by where their origins lie.
    item.depth = view.Depth(Vector3(item.model[3]));
    // Only uploaded shapes get a rim; a streamed mesh is listed without one even when its look
    // asks for it.
    if (look.outlined && fixed) {
        item.outlined = true;
        item.outlineColor = look.outlineColor;
        const Outline* outline = renderer.GetComponentInParent<Outline>();
        item.outlinePixels = outline ? outline->OutlineWidth : kDefaultOutlinePixels;
    }
    const bool seeThrough = item.color.a < kOpaqueAlpha || (built && AnyTranslucent(built->colors));
    (seeThrough ? transparent_ : opaque_).push_back(item);
}

void MeshPass::DrawItem(const Item& item) {
    const glm::mat3 linear(item.model);
    // The inverse transpose keeps normals perpendicular under uneven scale: stretching x by 2
    // multiplies a normal's x by 0.5. AddItem has already dropped matrices too flat to invert.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    glUniformMatrix4fv(u_.model, 1, GL_FALSE, &item.model[0][0]);
    glUniformMatrix3fv(u_.normalMatrix, 1, GL_FALSE, &normalMatrix[0][0]);
    glUniform4fv(u_.color, 1, &item.color[0]);
    glUniform3fv(u_.emission, 1, &item.emission[0]);
    glUniform1i(u_.vertexNormals, item.fixed || StreamMesh::HasNormals(*item.built) ? 1 : 0);
    DrawShape(item);
}

// Sets the winding on every call, so nothing carries over from the previous item: a scale of (-1,
// 1, 1) has determinant -1 and selects GL_CCW. Culling is switched back on after a streamed mesh
// rather than restored, so callers are expected to have it enabled.
void MeshPass::DrawShape(const Item& item) {
    // A mirroring scale turns the winding round.
    glFrontFace(glm::determinant(glm::mat3(item.model)) < 0 ? GL_CCW : GL_CW);
    if (item.fixed) {
        item.fixed->Draw();
        return;
    }
    // Meshes built in code have no agreed winding (a flat sight cone is seen from both sides).
    glDisable(GL_CULL_FACE);
    stream_.Draw(*item.built);
    glEnable(GL_CULL_FACE);
}

// Expects i below solidCount() and the caller's program in use; of the item's values only the
// matrix is sent.
void MeshPass::DrawSolidShape(size_t i, GLint modelLocation) {
    const Item& item = opaque_[i];
    glUniformMatrix4fv(modelLocation, 1, GL_FALSE, &item.model[0][0]);
    DrawShape(item);
}

void MeshPass::Draw(const FrameView& view, const Lighting& lighting) {
    if (opaque_.empty() && transparent_.empty()) return;
    program_.Use();
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, &view.viewProj[0][0]);
    glUniform2f(u_.viewport, view.width, view.height);
    glUniform3fv(u_.lightDir, 1, &lighting.direction[0]);
    glUniform3fv(u_.lightColor, 1, &lighting.color[0]);
    glUniform3fv(u_.ambient, 1, &lighting.ambient[0]);
    // Uniforms persist in the program between draws, so the rim settings start from zero here and
    // are put back after the shells.
    glUniform1f(u_.outlinePixels, 0);
    glUniform1i(u_.unlit, 0);
    glVertexAttrib4f(kColorSlot, 1, 1, 1, 1);  // primitives carry no vertex colours

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const Item& item : opaque_) DrawItem(item);

    // Outlines: the back faces of the model pushed outwards, in the outline colour, so only
    // a rim shows around the model.
    bool anyOutline = false;
    for (const Item& item : opaque_) anyOutline = anyOutline || item.outlined;
    for (const Item& item : transparent_) anyOutline = anyOutline || item.outlined;
    if (anyOutline) {
        // With front faces culled, the shell's near side cannot cover the model, and the depth
        // test hides the rest of it behind solid surfaces already drawn.
        glCullFace(GL_FRONT);
        glUniform1i(u_.unlit, 1);
        const auto shell = [&](const Item& item) {
            if (!item.outlined) return;
            Item rim = item;
            rim.color = item.outlineColor;
            // Blending is off at this point, so the rim is drawn solid whatever alpha the outline
            // colour has.
            rim.color.a = 1;
            rim.emission = vec3::zero;
            // Widths below half a pixel are raised to it: 0.2 becomes 0.5.
            glUniform1f(u_.outlinePixels, std::max(item.outlinePixels, 0.5f));
            DrawItem(rim);
        };
        for (const Item& item : opaque_) shell(item);
        for (const Item& item : transparent_) shell(item);
        glUniform1f(u_.outlinePixels, 0);
        glUniform1i(u_.unlit, 0);
        glCullFace(GL_BACK);
    }

    if (transparent_.empty()) return;
    // Depths 3, 9 and 5 are drawn as 9, 5, 3. Only this list is reordered, as indices into opaque_
    // must stay valid.
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still tested against solid depth but do not write their own, so one
    // cannot cut out another that is drawn later.
    glDepthMask(GL_FALSE);
    for (const Item& item : transparent_) DrawItem(item);
    // Depth clears obey this mask too; left off, the next clear of the depth buffer would do
    // nothing.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace hs::desktop
