#pragma once
// Lines, trails and particles: everything drawn as camera-facing quads. The frame's quads are
// gathered into one vertex list (kept between frames, so steady play allocates nothing) and
// drawn in one call, blended, after the solid scene.
#include <string>
#include <vector>

#include "desktop/render/frame_view.h"
#include "desktop/render/gl.h"
#include "desktop/render/gl_program.h"
#include "engine/core/math.h"

namespace hs {
class LineRenderer;
class ParticleSystem;
class TrailRenderer;
}  // namespace hs

namespace hs::desktop {

class EffectPass {
  public:
    EffectPass() = default;
    ~EffectPass();
    EffectPass(const EffectPass&) = delete;
    EffectPass& operator=(const EffectPass&) = delete;

    bool Init(std::string* error);

    void Begin(const FrameView& view);
    void AddLine(const LineRenderer& line);
    // `now` is the world's game time, against which the trail's points age.
    void AddTrail(const TrailRenderer& trail, double now);
    void AddParticles(const ParticleSystem& effect);
    void Draw();

  private:
    struct Vertex {
        Vector3 position;
        Color color;
    };
    struct RibbonPoint {
        Vector3 position;
        float width;
        Color color;
    };

    // Turns ribbon_ into a strip of quads that faces the viewer at every point.
    void EmitRibbon();
    void Quad(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
              const Color& ab, const Color& cd);

    GlProgram program_;
    GLint viewProjLocation_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    FrameView view_;
    std::vector<Vertex> vertices_;
    std::vector<RibbonPoint> ribbon_;
    std::vector<float> along_;  // scratch: distance along a line at each point
};

}  // namespace hs::desktop
