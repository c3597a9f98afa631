/*
 * Redraws the solid list of a MeshPass with a number for a colour, reads the picture back and adds
 * up pixels per object. Count needs a successful Init, and has to run after the frame's renderers
 * are added and before the next Begin empties the list. The framebuffer is made on first use and
 * kept between calls, and Resize reallocates its storage only when the size changes.
 */
#include "desktop/render/object_id_pass.h"

#include <algorithm>
#include <map>

#include "desktop/render/mesh_pass.h"
#include "desktop/render/shaders.h"
#include "engine/core/game_object.h"

namespace hs::desktop {

// Deleting GL names needs the context to be current still. Names left at zero were never created.
ObjectIdPass::~ObjectIdPass() {
    if (framebuffer_ != 0) glDeleteFramebuffers(1, &framebuffer_);
    if (colour_ != 0) glDeleteRenderbuffers(1, &colour_);
    if (depth_ != 0) glDeleteRenderbuffers(1, &depth_);
}

bool ObjectIdPass::Init(std::string* error) {
    if (!program_.Build("object id", kObjectIdVertexShader, kObjectIdFragmentShader, error))
        return false;
    modelLocation_ = program_.Uniform("uModel");
    viewProjLocation_ = program_.Uniform("uViewProj");
    idLocation_ = program_.Uniform("uId");
    return true;
}

// Leaves the offscreen framebuffer bound, even when it returns false, so the caller has to rebind
// its own.
bool ObjectIdPass::Resize(int width, int height) {
    if (framebuffer_ == 0) {
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    // The stored size starts at 0 by 0 and Count turns away empty sizes, so the first call always
    // allocates and attaches.
    if (width != width_ || height != height_) {
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        width_ = width;
        height_ = height;
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::vector<ObjectCoverage> ObjectIdPass::Count(MeshPass& meshes, const FrameView& view, int width,
                                                int height) {
    std::vector<ObjectCoverage> out;
    if (width <= 0 || height <= 0) return out;
    GLint window = 0;
    // Remembered so that both the failure path and the normal one can bind it again.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &window);
    if (!Resize(width, height)) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
        return out;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    // The clear respects the depth mask, so writes must be on before it.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Blending would mix two numbers into a third that belongs to another draw.
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    program_.Use();
    glUniformMatrix4fv(viewProjLocation_, 1, GL_FALSE, &view.viewProj[0][0]);
    // Draw i is numbered i + 1 in the red, green and blue bytes; 0 is the background.
    const size_t count = std::min<size_t>(meshes.solidCount(), 0xFFFFFE);
    for (size_t i = 0; i < count; ++i) {
        // Draw 299 gets id 300, sent as red 44, green 1, blue 0 and read back as 44 + 1 * 256.
        // Dividing by 255 makes each channel land on its exact byte.
        const size_t id = i + 1;
        glUniform4f(idLocation_, static_cast<float>(id & 0xFF) / 255.0f,
                    static_cast<float>((id >> 8) & 0xFF) / 255.0f,
                    static_cast<float>((id >> 16) & 0xFF) / 255.0f, 1);
        meshes.DrawSolidShape(i, modelLocation_);
    }
    // Widened before multiplying, so the byte count is not computed in int.
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Only after the read, which takes its pixels from the framebuffer bound at that moment.
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(window));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Replayed shapes leave the winding as the last one needed it, so GL's default is set again.
    // The viewport and clear colour stay as this pass set them.
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);

    std::vector<long long> perDraw(count + 1, 0);
    for (size_t p = 0; p < rgba.size(); p += 4) {
        const size_t id = rgba[p] | (rgba[p + 1] << 8) | (static_cast<size_t>(rgba[p + 2]) << 16);
        if (id > 0 && id <= count) perDraw[id]++;
    }
    // A character makes one draw per body part, so draws are merged by owner: parts of 40, 25 and
    // 0 pixels become one entry of 65. An object with no visible pixel gets no entry.
    std::map<const GameObject*, long long> perObject;
    for (size_t i = 0; i < count; ++i)
        if (perDraw[i + 1] > 0) perObject[meshes.SolidOwner(i)] += perDraw[i + 1];
    for (const auto& [object, pixels] : perObject)
        if (object) out.push_back({object->Path(), pixels});
    // The map is ordered by address, which can differ between runs; sorting by pixels and then
    // path gives a repeatable list.
    std::sort(out.begin(), out.end(), [](const ObjectCoverage& a, const ObjectCoverage& b) {
        return a.pixels != b.pixels ? a.pixels > b.pixels : a.path < b.path;
    });
    return out;
}

}  // namespace hs::desktop
