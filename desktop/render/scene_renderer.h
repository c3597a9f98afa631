#pragma once
// The desktop build's 3D view: draws a world's renderers through its main camera with
// OpenGL 3.3. The window calls Render once a frame, then draws its UI on top.
#include <memory>
#include <string>
#include <vector>

#include "desktop/render/object_id_pass.h"

namespace hs {
class World;
}

namespace hs::desktop {

class SceneRenderer {
  public:
    SceneRenderer();
    ~SceneRenderer();  // frees GL objects (the context is still current)
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles shaders and builds the primitive meshes; needs a current GL 3.3 core context.
    // On failure returns false and writes a one-line reason to *error.
    bool Init(std::string* error);

    // Clears to the main camera's background colour and draws every active renderer of the
    // world through the main camera into the bound framebuffer of size width x height. No
    // camera (or no successful Init): clear only. Leaves depth test, culling and blending off
    // and no program or vertex array bound, for the UI drawn after it.
    void Render(World& world, int width, int height);

    // The scene objects the last Render showed, with the pixels each covers (ObjectIdPass).
    // Call straight after Render, in the same frame; empty without a camera. Draws offscreen
    // and leaves the picture as it was.
    std::vector<ObjectCoverage> VisibleObjects();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hs::desktop
