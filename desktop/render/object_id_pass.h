#pragma once
// Which scene objects a frame shows, and how many pixels each covers: the frame's solid draws
// again, each in a colour that numbers it, into an offscreen picture of the window's size,
// counted per object. Run on demand (a screenshot run's last frame), never in steady play.
// See-through surfaces hide nothing behind them and are not counted, nor are lines, trails and
// particles; the UI drawn over the scene is not taken into account.
#include <string>
#include <vector>

#include "desktop/render/frame_view.h"
#include "desktop/render/gl.h"
#include "desktop/render/gl_program.h"

namespace hs::desktop {

class MeshPass;

struct ObjectCoverage {
    std::string path;  // the object's path in its scene, e.g. "Rival1Holder/Rival1/Body"
    long long pixels = 0;
};

class ObjectIdPass {
  public:
    ObjectIdPass() = default;
    ~ObjectIdPass();
    ObjectIdPass(const ObjectIdPass&) = delete;
    ObjectIdPass& operator=(const ObjectIdPass&) = delete;

    bool Init(std::string* error);
    // Counts the solid draws `meshes` listed for the frame seen through `view`, most pixels
    // first (ties by path). Leaves the window's framebuffer bound again.
    std::vector<ObjectCoverage> Count(MeshPass& meshes, const FrameView& view, int width,
                                      int height);

  private:
    bool Resize(int width, int height);

    GlProgram program_;
    GLint modelLocation_ = -1, viewProjLocation_ = -1, idLocation_ = -1;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace hs::desktop
