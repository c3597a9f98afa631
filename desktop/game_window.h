#pragma once
// The desktop build around a world: the window, the 3D view, the UI overlay, the player's
// input and controller rumble. Each frame the caller runs
//     PollEvents (input into the world) -> World::Step (draws in its render phase) -> Present
// and may hand it scripted pointer actions between PollEvents and the step.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "desktop/player_input.h"
#include "desktop/render/scene_renderer.h"
#include "desktop/ui_layout.h"
#include "desktop/ui_overlay.h"
#include "desktop/window.h"

namespace hs {
class World;
}

namespace hs::desktop {

class ControllerHaptics;

struct FrameStats {
    static constexpr double kSlowMs = 1000.0 / 30.0;  // slower than 30 frames a second
    long long frames = 0;                             // frames measured (every frame but the first)
    long long slowFrames = 0;
    double totalMs = 0, worstMs = 0;
    double averageMs() const { return frames > 0 ? totalMs / static_cast<double>(frames) : 0; }
};

class GameWindow {
  public:
    explicit GameWindow(WindowOptions options);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the window and readies the renderer. False with a one-line reason otherwise.
    bool Open(std::string* error);
    // Draws `world` in its render phase and installs controller rumble as its haptics.
    // The window must outlive the world's last Step.
    void Attach(World& world);

    // Reads the player's input into the world. Waits while the window is minimised (the
    // world does not run meanwhile). False once the player quits (Escape, closing the window).
    bool PollEvents(World& world);
    // Real seconds since the previous frame began (1/60 for the first frame).
    double FrameSeconds() const { return frameSeconds_; }

    // Scripted pointer actions, in window pixels.
    void Click(World& world, Vector2 at);
    void Drag(World& world, Vector2 from, Vector2 to, double seconds);

    // The frame drawn in this step, before Present: RGBA rows from the top.
    bool ReadFrame(std::vector<unsigned char>& rgba, int* width, int* height) const;
    // Shows the frame and measures it.
    void Present();

    // Keeps a description of the UI as drawn in the coming frame (UiLayout::Describe).
    void RecordUiNextFrame() { recordUi_ = true; }
    const Json& recordedUi() const { return uiRecord_; }

    const FrameStats& stats() const { return stats_; }
    void DrawableSize(int* width, int* height) const { window_.DrawableSize(width, height); }

  private:
    void Handle(World& world, const void* sdlEvent);
    const UiLayout& Layout(World& world);
    void Draw(World& world);

    using Clock = std::chrono::steady_clock;

    WindowOptions options_;
    Window window_;  // first in, last out: the renderer frees GL objects in its context
    SceneRenderer renderer_;
    UiOverlay overlay_;
    UiLayout layout_;
    bool layoutFresh_ = false;
    bool recordUi_ = false;
    Json uiRecord_;
    PlayerInput input_;
    std::shared_ptr<ControllerHaptics> haptics_;
    bool quit_ = false;

    Clock::time_point frameStart_{};
    bool started_ = false;
    long long presented_ = 0;
    double frameSeconds_ = 1.0 / 60.0;
    FrameStats stats_;
};

}  // namespace hs::desktop
