#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context (double-buffered, 24-bit depth)
// and Dear ImGui on top of it, through ImGui's SDL2 and OpenGL3 backends.
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace hs::desktop {

struct WindowOptions {
    int width = 1280;  // a landscape desktop window; the portrait UI is centred in it
    int height = 720;
    bool vsync = true;
    std::string title = "heelsquad";
};

class Window {
  public:
    // False, with a one-line reason in *error, when no window can be opened (no display, no
    // OpenGL 3.3). On success the context is current and ImGui is ready for its fonts.
    bool Open(const WindowOptions& options, std::string* error);
    ~Window();

    bool isOpen() const { return window_ != nullptr; }
    SDL_Window* handle() const { return window_; }
    void DrawableSize(int* width, int* height) const;
    bool minimised() const;

    // One ImGui frame around the UI drawing.
    void BeginUi();
    void EndUi();
    void Swap();
    // The frame drawn so far (call before Swap) as RGBA rows from the top.
    bool ReadFrame(std::vector<unsigned char>& rgba, int* width, int* height) const;

  private:
    void Close();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool sdl_ = false, imgui_ = false, imguiSdl_ = false, imguiGl_ = false;
};

}  // namespace hs::desktop
