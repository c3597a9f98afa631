/*
 * Runs the desktop window's side of each frame: it turns SDL events into player input, draws the
 * world with its UI on top, and presents and times the result. PollEvents opens the frame and
 * stamps its start, the world's onRender callback leads to Draw, and Present measures against that
 * stamp. Mouse, touch and scripted presses are tested against one cached UI layout, which is
 * marked stale whenever the UI may have changed.
 */
#include "desktop/game_window.h"

#include <SDL2/SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <algorithm>

#include "desktop/controller_haptics.h"
#include "engine/core/world.h"

namespace hs::desktop {

namespace {

constexpr double kShortestFrameMs = 1000.0 / 120.0;

// Returns false for a key that does not steer and then leaves `out` unset, so callers must test
// the result first.
bool Steers(SDL_Scancode key, PlayerInput::Key& out) {
    switch (key) {
        case SDL_SCANCODE_W:
        case SDL_SCANCODE_UP:
            out = PlayerInput::Key::Up;
            return true;
        case SDL_SCANCODE_S:
        case SDL_SCANCODE_DOWN:
            out = PlayerInput::Key::Down;
            return true;
        case SDL_SCANCODE_A:
        case SDL_SCANCODE_LEFT:
            out = PlayerInput::Key::Left;
            return true;
        case SDL_SCANCODE_D:
        case SDL_SCANCODE_RIGHT:
            out = PlayerInput::Key::Right;
            return true;
        default:
            return false;
    }
}

// SDL numbers the buttons left 1, middle 2, right 3; the game counts left 0, right 1, middle 2.
// Other buttons give -1, which the event handler ignores.
int MouseButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

GameWindow::GameWindow(WindowOptions options)
    : options_(std::move(options)), haptics_(std::make_shared<ControllerHaptics>()) {}

GameWindow::~GameWindow() {
    haptics_->CloseAll();  // before the window shuts SDL down
}

bool GameWindow::Open(std::string* error) {
    if (!window_.Open(options_, error)) return false;
    overlay_.LoadFonts();
    std::string why;
    if (!renderer_.Init(&why)) {
        if (error) *error = "cannot draw the scene: " + why;
        return false;
    }
    return true;
}

// The callback holds this window and the world by reference, so both must stay alive and in place
// for as long as onRender can be called. The haptics object is shared with the world's services.
void GameWindow::Attach(World& world) {
    world.services.haptics = haptics_;
    world.onRender = [this, &world] { Draw(world); };
}

// Gathers the layout at most once until `layoutFresh_` is cleared, so several presses in a frame
// do not each walk the world.
const UiLayout& GameWindow::Layout(World& world) {
    if (!layoutFresh_) {
        int w = 0, h = 0;
        window_.DrawableSize(&w, &h);
        layout_.Gather(world, w, h);
        layoutFresh_ = true;
    }
    return layout_;
}

bool GameWindow::PollEvents(World& world) {
    layoutFresh_ = false;
    input_.BeginFrame(world);
    SDL_Event e;
    while (!quit_ && SDL_PollEvent(&e)) Handle(world, &e);
    bool paused = false;
    // While minimised the loop sleeps in SDL_WaitEvent instead of spinning, and the game stands
    // still until the window is restored or closed.
    while (!quit_ && window_.minimised()) {
        paused = true;
        if (SDL_WaitEvent(&e)) Handle(world, &e);
    }
    const Clock::time_point now = Clock::now();
    // The length of a frame is the time between two stamps. After a pause that would cover the
    // whole time spent minimised, so a nominal 1/60 second is used instead.
    if (started_ && !paused)
        frameSeconds_ = std::max(0.0, std::chrono::duration<double>(now - frameStart_).count());
    else
        frameSeconds_ = 1.0 / 60.0;  // the first frame, or the first after a pause
    frameStart_ = now;
    started_ = true;
    if (quit_) return false;

    // A scripted drag moves on after the real events and before Apply, so its new position counts
    // in this frame.
    if (input_.scriptedDragActive())
        input_.AdvanceDrag(Layout(world), world.time.unscaledDeltaTime);
    int w = 0, h = 0;
    window_.DrawableSize(&w, &h);
    input_.Apply(world, h);
    return true;
}

void GameWindow::Handle(World& world, const void* event) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(event);
    ImGui_ImplSDL2_ProcessEvent(&e);
    int w = 0, h = 0;
    // SDL reports touches as fractions of the window, so the finger cases scale by this size: x
    // 0.25 in a window 800 wide becomes 200.
    SDL_GetWindowSize(window_.handle(), &w, &h);
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
            // The key-up events go to another window once focus is lost; without this release,
            // held keys would stay down.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseAll(world);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            if (down && e.key.keysym.sym == SDLK_ESCAPE) quit_ = true;
            PlayerInput::Key key;
            // Steering goes by scancode, the physical place of the key, so WASD keeps its shape on
            // other keyboard layouts. Repeats are skipped since the key is already down.
            if (!e.key.repeat && Steers(e.key.keysym.scancode, key)) input_.SetKey(key, down);
            break;
        }
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are dropped here and in the button
            // and wheel cases, because the finger events below already handle the touch.
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            input_.MouseMotion(
                Vector2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)),
                Vector2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            input_.PointerMove(PlayerInput::kMousePointer, Vector2(static_cast<float>(e.motion.x),
                                                                   static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            const int button = MouseButtonOf(e.button.button);
            if (button < 0) break;
            input_.MouseButton(world, button, down);
            // Every known button has been passed on as a mouse button by now; only the left one
            // also acts as a pointer that presses the UI.
            if (button != 0) break;
            const Vector2 p(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (down) {
                input_.PointerDown(Layout(world), PlayerInput::kMousePointer, p);
            } else {
                input_.PointerUp(Layout(world), PlayerInput::kMousePointer, p);
                layoutFresh_ = false;  // a press may have changed the UI
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            const float notches = static_cast<float>(e.wheel.y);
            input_.MouseWheel(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -notches : notches);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Vector2 p(e.tfinger.x * static_cast<float>(w),
                            e.tfinger.y * static_cast<float>(h));
            const long long id = static_cast<long long>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) {
                input_.PointerDown(Layout(world), id, p);
            } else if (e.type == SDL_FINGERMOTION) {
                input_.PointerMove(id, p);
            } else {
                input_.PointerUp(Layout(world), id, p);
                layoutFresh_ = false;
            }
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // SDL gives a device index in the added event but an instance id in the removed one,
            // hence the different parameters of the two calls.
            haptics_->DeviceAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            haptics_->DeviceRemoved(e.cdevice.which);
            break;
        default:
            break;
    }
}

// Press and release happen within one call and are applied at once, without waiting for the next
// PollEvents.
void GameWindow::Click(World& world, Vector2 at) {
    input_.PointerDown(Layout(world), PlayerInput::kScriptPointer, at);
    input_.PointerUp(Layout(world), PlayerInput::kScriptPointer, at);
    layoutFresh_ = false;
    input_.ApplyPointers(world);
}

// Only starts the drag; PollEvents advances it frame by frame while it is active.
void GameWindow::Drag(World& world, Vector2 from, Vector2 to, double seconds) {
    input_.StartDrag(Layout(world), from, to, seconds);
    layoutFresh_ = false;
    input_.ApplyPointers(world);
}

void GameWindow::Draw(World& world) {
    int w = 0, h = 0;
    window_.DrawableSize(&w, &h);
    renderer_.Render(world, w, h);
    layout_.Gather(world, w, h);
    layoutFresh_ = false;  // gathered mid-frame: the next frame's input gathers again
    // A one-shot request: the flag is cleared once the record is taken. It comes after Render so
    // that VisibleObjects describes the frame just drawn.
    if (recordUi_) {
        uiRecord_ = layout_.Describe();
        Json objects = Json::array();
        for (const ObjectCoverage& o : renderer_.VisibleObjects())
            objects.push_back({{"path", o.path}, {"pixels", o.pixels}});
        uiRecord_["objects"] = std::move(objects);
        recordUi_ = false;
    }
    // The overlay has to be drawn between BeginUi and EndUi, after the scene, so that it lies on
    // top.
    window_.BeginUi();
    overlay_.Draw(layout_, input_, *ImGui::GetBackgroundDrawList());
    window_.EndUi();
}

bool GameWindow::ReadFrame(std::vector<unsigned char>& rgba, int* width, int* height) const {
    return window_.ReadFrame(rgba, width, height);
}

void GameWindow::Present() {
    window_.Swap();
    // Time since PollEvents stamped the frame, swap included. It also sets the sleep below: at 2
    // ms, 6.33 ms remain and are cut to a delay of 6. From about 7.33 ms on there is no delay, as
    // no more than one millisecond would be left.
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - frameStart_).count();
    if (presented_++ > 0) {  // the first frame also compiles and uploads: not counted
        stats_.frames++;
        stats_.totalMs += ms;
        stats_.worstMs = std::max(stats_.worstMs, ms);
        if (ms > FrameStats::kSlowMs) stats_.slowFrames++;
    }
    // Where the display does not pace the swaps (a virtual or remote display), a paced window
    // still should not spin a core at hundreds of frames a second.
    if (options_.vsync && ms < kShortestFrameMs - 1)
        SDL_Delay(static_cast<Uint32>(kShortestFrameMs - ms));
}

}  // namespace hs::desktop
