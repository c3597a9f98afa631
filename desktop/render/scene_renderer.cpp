/*
 * Turns a world into one frame of OpenGL drawing: Render clears the target, Gather sorts the
 * world's components into a mesh pass and an effect pass and picks the light, and then the two
 * passes draw in that order. The mesh pass and the view stay in Impl after the frame, and
 * VisibleObjects reads both to count what each object covers. Init has to succeed before anything
 * but the clear happens, and all GL work here needs the context to be current.
 */
#include "desktop/render/scene_renderer.h"

#include "desktop/render/effect_pass.h"
#include "desktop/render/frame_view.h"
#include "desktop/render/gl.h"
#include "desktop/render/lighting.h"
#include "desktop/render/mesh_pass.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/render/trail_renderer.h"

namespace hs::desktop {

namespace {

bool Visible(const Component& c) {
    return c.isActiveAndEnabled() && !c.isMarkedForDestroy();
}

// Without a depth buffer every surface would paint over the ones in front of it; a window
// made without one is a set-up mistake worth naming at start rather than a garbled view.
bool WindowHasDepth() {
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    // A non-zero binding means the window's own framebuffer is not the one bound, so the queries
    // below would not describe the window.
    if (bound != 0) return true;  // a framebuffer of the caller's: its attachments are its own
    GLint type = GL_NONE;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    // Without a depth attachment there is no size to ask for; querying it would raise a GL error.
    if (type == GL_NONE) return false;
    GLint bits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH,
                                          GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &bits);
    return bits > 0;
}

}  // namespace

struct SceneRenderer::Impl {
    bool ready = false;
    // Filled by Gather and still read after the frame, when VisibleObjects hands it to ids.
    MeshPass meshes;
    EffectPass effects;
    ObjectIdPass ids;
    FrameView lastView;
    bool viewed = false;  // the last Render drew through a camera

    void Render(World& world, int width, int height);
    // One pass over the world's components sorts every visible renderer on a layer the
    // camera draws into its pass.
    const Light* Gather(World& world, const Camera& camera, const FrameView& view);
};

SceneRenderer::SceneRenderer() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, because unique_ptr must see the whole type to delete it.
SceneRenderer::~SceneRenderer() = default;

// Checks run from cheapest to dearest and stop at the first failure, whose reason is the one
// reported. After a success further calls return at once; after a failure ready stays false, so a
// later call goes through the sequence again. A null error is allowed.
bool SceneRenderer::Init(std::string* error) {
    if (impl_->ready) return true;
    std::string reason;
    if (!glGetString(GL_VERSION)) {
        reason = "no current OpenGL context";
    } else if (!WindowHasDepth()) {
        reason = "the window has no depth buffer (create it with a 24-bit depth buffer)";
    } else if (impl_->meshes.Init(&reason) && impl_->effects.Init(&reason) &&
               impl_->ids.Init(&reason)) {
        impl_->ready = true;
    }
    if (!impl_->ready && error) *error = reason;
    return impl_->ready;
}

void SceneRenderer::Render(World& world, int width, int height) {
    impl_->Render(world, width, height);
}

const Light* SceneRenderer::Impl::Gather(World& world, const Camera& camera,
                                         const FrameView& view) {
    const Light* light = nullptr;
    const double now = world.time.timeD;
    for (const Component* c : world.components()) {
        if (!c || !Visible(*c)) continue;  // freed components leave holes until the frame ends
        // The layer test applies to renderers and particle systems; a light counts whatever its
        // layer.
        const bool drawn = camera.Draws(c->gameObject().layer);
        if (const auto* r = dynamic_cast<const Renderer*>(c)) {
            if (!drawn) continue;
            if (const auto* m = dynamic_cast<const MeshRenderer*>(r))
                meshes.Add(*m, view);
            else if (const auto* s = dynamic_cast<const SkinnedMeshRenderer*>(r))
                meshes.Add(*s, view);
            else if (const auto* l = dynamic_cast<const LineRenderer*>(r))
                effects.AddLine(*l);
            else if (const auto* t = dynamic_cast<const TrailRenderer*>(r))
                effects.AddTrail(*t, now);
        } else if (const auto* p = dynamic_cast<const ParticleSystem*>(c)) {
            if (drawn) effects.AddParticles(*p);
        } else if (!light) {
            // The cast gives null for other component types, so the search goes on until the first
            // active light in component order; later lights are ignored. The result is null when
            // there is none.
            light = dynamic_cast<const Light*>(c);
        }
    }
    return light;
}

std::vector<ObjectCoverage> SceneRenderer::VisibleObjects() {
    if (!impl_->viewed) return {};
    const FrameView& v = impl_->lastView;
    const int width = static_cast<int>(v.width), height = static_cast<int>(v.height);
    std::vector<ObjectCoverage> seen = impl_->ids.Count(impl_->meshes, v, width, height);
    // Puts the viewport back to the last frame's size for whatever is drawn next.
    glViewport(0, 0, width, height);
    return seen;
}

void SceneRenderer::Impl::Render(World& world, int width, int height) {
    // Reset before the size check, so that a skipped or camera-less frame makes VisibleObjects
    // return an empty list instead of the previous frame's objects.
    viewed = false;
    if (width <= 0 || height <= 0) return;
    glViewport(0, 0, width, height);
    const Camera* camera = Camera::main(world);
    const Color background = camera ? camera->backgroundColor : Colors::black;
    glClearColor(background.r, background.g, background.b, background.a);
    // glClear obeys the depth mask: with writes off, the old depth values would survive the clear.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    if (camera && ready) {
        const FrameView view = FrameView::Of(*camera, width, height);
        meshes.Begin(world.time.timeD);
        effects.Begin(view);
        // Gather must run between the Begin calls and the draws: it fills both passes as well as
        // finding the light that the mesh pass needs.
        const Lighting lighting = Lighting::From(Gather(world, *camera, view));
        meshes.Draw(view, lighting);
        effects.Draw();
        lastView = view;
        viewed = true;
    }

    // Runs on frames without a camera too, so the UI drawn next starts from the same GL state
    // either way.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace hs::desktop
