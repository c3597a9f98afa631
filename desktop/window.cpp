#include "desktop/window.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

namespace hs::desktop {

namespace {

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Only the window systems the environment names: SDL would otherwise try the others too
// (with their own complaints on the terminal) before drawing into memory where no one sees it.
const char* WindowSystems() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX = x && *x, hasWayland = wayland && *wayland;
    return hasWayland ? (hasX ? "wayland,x11" : "wayland") : "x11";
}

std::string DisplayName() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) return std::string("the Wayland display ") + wayland;
    const char* x = std::getenv("DISPLAY");
    return std::string("the display ") + (x ? x : "");
}

std::string SdlError() {
    std::string e = SDL_GetError();
    return e.empty() ? "unknown error" : e;
}

}  // namespace

bool Window::Open(const WindowOptions& o, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        Close();
        return false;
    };
    // Fingers arrive as finger events only; the mouse events SDL would copy from them would
    // count every touch twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL falls back to drivers that draw into memory only; a player would see nothing, so
    // those count as no display unless asked for by name (SDL_VIDEODRIVER=offscreen).
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    const bool named = requested && *requested;
    const std::string noDisplay = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (!HasDisplay() && !named) return fail(noDisplay);
    if (!named) SDL_SetHint(SDL_HINT_VIDEODRIVER, WindowSystems());
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail("cannot open a window on " + DisplayName() + ": " + SdlError());
    sdl_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!named && driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")))
        return fail("cannot open a window on the display: " + std::string(driver) +
                    " is the only video driver that works here");
    // Controllers are for rumble only; a machine without them still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               o.width, o.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) return fail("cannot open a window: " + SdlError());
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail("cannot make an OpenGL 3.3 core context: " + SdlError());
    SDL_GL_MakeCurrent(window_, context_);
    SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    imgui_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini left in the player's folder
    io.LogFilename = nullptr;
    imguiSdl_ = ImGui_ImplSDL2_InitForOpenGL(window_, context_);
    imguiGl_ = imguiSdl_ && ImGui_ImplOpenGL3_Init("#version 330 core");
    if (!imguiGl_) return fail("cannot start the UI on OpenGL 3.3");
    return true;
}

Window::~Window() {
    Close();
}

void Window::Close() {
    if (imguiGl_) ImGui_ImplOpenGL3_Shutdown();
    if (imguiSdl_) ImGui_ImplSDL2_Shutdown();
    if (imgui_) ImGui::DestroyContext();
    imguiGl_ = imguiSdl_ = imgui_ = false;
    if (context_) SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (sdl_) SDL_Quit();
    sdl_ = false;
}

void Window::DrawableSize(int* width, int* height) const {
    SDL_GL_GetDrawableSize(window_, width, height);
}

bool Window::minimised() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::BeginUi() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
}

void Window::EndUi() {
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void Window::Swap() {
    SDL_GL_SwapWindow(window_);
}

bool Window::ReadFrame(std::vector<unsigned char>& rgba, int* width, int* height) const {
    int w = 0, h = 0;
    DrawableSize(&w, &h);
    if (w <= 0 || h <= 0) return false;
    const size_t row = static_cast<size_t>(w) * 4;
    rgba.resize(row * static_cast<size_t>(h));
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // The window is opaque whatever alpha the drawing left behind.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    // OpenGL's rows run from the bottom; an image's from the top.
    std::vector<unsigned char> swap(row);
    for (int y = 0; y < h / 2; ++y) {
        unsigned char* a = rgba.data() + row * static_cast<size_t>(y);
        unsigned char* b = rgba.data() + row * static_cast<size_t>(h - 1 - y);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    *width = w;
    *height = h;
    return true;
}

}  // namespace hs::desktop
