/*
 * Draws lines, trails and particles as camera-facing quads in one batch. Begin stores the view and
 * empties the batch, the Add methods append triangles for it, and Draw uploads and draws them in a
 * single call, so a frame must run in that order. Lines and trails first fill ribbon_, which
 * EmitRibbon turns into quads; particles make their quads directly. Triangles are drawn in the
 * order they were added, without sorting by depth.
 */
#include "desktop/render/effect_pass.h"

#include <algorithm>
#include <cstddef>

#include "desktop/render/gpu_mesh.h"
#include "desktop/render/particle_burst.h"
#include "desktop/render/shaders.h"
#include "desktop/render/surface_look.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"

namespace hs::desktop {

// Zero means Init never created the object. The GL context must still be current here.
EffectPass::~EffectPass() {
    if (vao_ != 0) glDeleteVertexArrays(1, &vao_);
    if (vbo_ != 0) glDeleteBuffers(1, &vbo_);
}

bool EffectPass::Init(std::string* error) {
    if (!program_.Build("effect", kEffectVertexShader, kEffectFragmentShader, error)) return false;
    viewProjLocation_ = program_.Uniform("uViewProj");
    // Clearing these vectors keeps their capacity, so frames within these sizes do not allocate.
    vertices_.reserve(16384);
    ribbon_.reserve(256);
    along_.reserve(256);
    if (vao_ != 0) return true;  // a second Init after a failed one
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // An attribute remembers the buffer bound when it is set up, so vbo_ must be bound before the
    // two calls below.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    FloatAttribute(kPositionSlot, 3, sizeof(Vertex), offsetof(Vertex, position));
    FloatAttribute(kColorSlot, 4, sizeof(Vertex), offsetof(Vertex, color));
    glBindVertexArray(0);
    return true;
}

void EffectPass::Begin(const FrameView& view) {
    view_ = view;
    vertices_.clear();
}

// Splits the quad into triangles a-b-c and a-c-d, so the corners must be given in order around its
// edge. The first two corners take colour ab and the last two cd, which makes a gradient between
// the two ends.
void EffectPass::Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                      const Color& ab, const Color& cd) {
    vertices_.push_back({a, ab});
    vertices_.push_back({b, ab});
    vertices_.push_back({c, cd});
    vertices_.push_back({a, ab});
    vertices_.push_back({c, cd});
    vertices_.push_back({d, cd});
}

// Gives every point a left and a right edge and joins each pair to the one before, so n points
// make n - 1 quads. Neighbouring quads share their edge points, which leaves no gaps at bends.
void EffectPass::EmitRibbon() {
    const int n = static_cast<int>(ribbon_.size());
    if (n < 2) return;
    // Used when the very first point has no usable direction of its own.
    Vector3 lastSide = view_.up;
    Vector3 prevLeft{0}, prevRight{0};
    for (int i = 0; i < n; ++i) {
        const RibbonPoint& p = ribbon_[static_cast<size_t>(i)];
        // The direction runs from the previous point to the next one, which smooths corners. With
        // five points, point 2 uses 1 and 3, while point 0 uses 0 and 1, and point 4 uses 3 and 4.
        const Vector3 tangent = ribbon_[static_cast<size_t>(std::min(i + 1, n - 1))].position -
                                ribbon_[static_cast<size_t>(std::max(i - 1, 0))].position;
        // At right angles to both the line and the direction to the eye, so the ribbon shows its
        // full width to the camera.
        Vector3 side = glm::cross(tangent, view_.ToViewer(p.position));
        const float len = glm::length(side);
        // Repeated points, or a line pointing at the eye, keep the last good side.
        side = len > 1e-6f ? side / len : lastSide;
        lastSide = side;
        const Vector3 half = side * (p.width * 0.5f);
        const Vector3 left = p.position + half, right = p.position - half;
        if (i > 0)
            Quad(prevLeft, prevRight, right, left, ribbon_[static_cast<size_t>(i - 1)].color,
                 p.color);
        prevLeft = left;
        prevRight = right;
    }
}

// Needs two passes: the share of the length at a point is known only once the total is. The first
// pass stores positions with placeholder width and colour, and the second fills them in.
void EffectPass::AddLine(const LineRenderer& line) {
    const size_t n = line.positions.size();
    if (n < 2) return;
    const Color tint = LookOf(line).color;
    const Matrix4 toWorld =
        line.useWorldSpace ? Matrix4(1.0f) : line.transform().localToWorldMatrix();
    ribbon_.clear();
    along_.clear();
    float total = 0;
    for (size_t i = 0; i < n; ++i) {
        const Vector3 p = Vector3(toWorld * glm::vec4(line.positions[i], 1.0f));
        // Measured after the transform, so a scaled object counts its lengths in world units.
        if (i > 0) total += glm::distance(ribbon_.back().position, p);
        along_.push_back(total);
        ribbon_.push_back({p, 0, Colors::white});
    }
    // Width and colour run from start to end along the line's length.
    for (size_t i = 0; i < n; ++i) {
        // Points at distances 0, 1 and 4 get t = 0, 0.25 and 1; widths from 2 to 0 then give 1.5
        // at the middle one. If all points coincide, the index is used instead, and n of at least
        // 2 keeps the divisor above zero.
        const float t = total > 0 ? along_[i] / total : static_cast<float>(i) / (n - 1);
        ribbon_[i].width =
            Mathf::LerpUnclamped(line.startWidth, line.endWidth, t) * line.widthMultiplier;
        ribbon_[i].color = glm::mix(line.startColor, line.endColor, t) * tint;
    }
    EmitRibbon();
}

void EffectPass::AddTrail(const TrailRenderer& trail, double now) {
    const auto& points = trail.points();
    const Color tint = LookOf(trail).color;
    // Age sets the look: with a trail time of 2 seconds, a point 0.5 seconds old is a quarter of
    // the way to the end width and colour. Older points stay at the end values, as does every
    // point when the time is zero.
    auto pointAt = [&](const Vector3& position, double age) {
        const float t = trail.time > 0 ? Mathf::Clamp01(static_cast<float>(age / trail.time)) : 1;
        return RibbonPoint{position, Mathf::LerpUnclamped(trail.startWidth, trail.endWidth, t),
                           glm::mix(trail.startColor, trail.endColor, t) * tint};
    };
    ribbon_.clear();
    // Newest first: the trail starts at the object while it still emits.
    if (trail.emitting) ribbon_.push_back(pointAt(trail.transform().position(), 0));
    for (auto it = points.rbegin(); it != points.rend(); ++it)
        ribbon_.push_back(pointAt(it->position, now - it->time));
    EmitRibbon();
}

void EffectPass::AddParticles(const ParticleSystem& effect) {
    if (!effect.isPlaying()) return;
    const Transform& t = effect.transform();
    const Vector3 origin = t.position();
    const Quaternion rotation = t.rotation();
    const int count = ParticleCount(effect);
    ParticleSprite sprite;
    for (int i = 0; i < count; ++i) {
        if (!ParticleAt(effect, rotation, i, sprite)) continue;
        const Vector3 centre = origin + sprite.offset;
        // Half the size along the camera's right and up axes, so the square faces the screen
        // however the effect is turned.
        const Vector3 r = view_.right * (sprite.size * 0.5f), u = view_.up * (sprite.size * 0.5f);
        Quad(centre - r - u, centre + r - u, centre + r + u, centre - r + u, sprite.color,
             sprite.color);
    }
}

void EffectPass::Draw() {
    if (vertices_.empty()) return;
    program_.Use();
    glUniformMatrix4fv(viewProjLocation_, 1, GL_FALSE, &view_.viewProj[0][0]);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Effects are still hidden behind nearer solid surfaces, although they write no depth
    // themselves.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);  // see-through quads must not hide each other
    // A ribbon can show either face to the camera, depending on which way it runs.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                 vertices_.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    // The mask also governs clearing, so leaving it off would keep a later depth clear from
    // working.
    glDepthMask(GL_TRUE);
}

}  // namespace hs::desktop
