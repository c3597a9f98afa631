/*
 * Supplies the driver that lets the runner play in a desktop window. InstallPlayWindow registers a
 * factory, and each driver it makes owns one GameWindow and forwards the runner's calls to it. The
 * runner opens the window, attaches the world, then brackets each world step with BeginFrame and
 * EndFrame. On the final frame EndFrame saves the requested screenshot and UI layout, and the
 * flags set there decide what Succeeded, Summary and Detach report later.
 */
#include "cli/play_window.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <vector>

#include "cli/input_script.h"
#include "cli/play.h"
#include "desktop/game_window.h"
#include "desktop/png_file.h"
#include "engine/core/checked_output.h"

namespace hs::cli {

namespace {

// The runner's window: the desktop build's GameWindow, plus the screenshot.
class WindowDriver : public FrameDriver {
  public:
    WindowDriver(desktop::WindowOptions window, const PlayOptions& o, std::ostream& err)
        : window_(std::move(window)),
          screenshot_(o.screenshot),
          uiLayout_(o.uiLayout),
          lastFrame_(o.run.frames.value_or(0)),
          err_(err) {}

    bool Open(std::string* error) override {
        std::string why;
        if (window_.Open(&why)) return true;
        *error = "heelsquad play: " + why;
        return false;
    }
    void Attach(World& world) override { window_.Attach(world); }
    bool BeginFrame(World& world) override {
        // The layout has to be requested before the frame is drawn. With --frames 3 the third call
        // makes frame_ 3 and asks for it; without --frames lastFrame_ is 0, which the count,
        // starting at 1, never equals.
        if (++frame_ == lastFrame_ && !uiLayout_.empty()) window_.RecordUiNextFrame();
        return window_.PollEvents(world);
    }
    double FrameSeconds() override { return window_.FrameSeconds(); }
    std::string Pointer(World& world, const ScriptAction& a) override {
        // The runner passes only pointer actions here, so whatever is not a click is a drag.
        if (a.kind == ScriptAction::Kind::Click)
            window_.Click(world, a.from);
        else
            window_.Drag(world, a.from, a.to, a.seconds);
        return {};
    }
    void EndFrame(World&, bool last) override {
        if (last && !screenshot_.empty()) Capture();
        if (last && !uiLayout_.empty()) WriteUiLayout();
        // Present stays last: a buffer swap leaves the back buffer undefined, so the frame is read
        // before it.
        window_.Present();
    }
    bool Succeeded() const override {
        // An output that was not requested counts as done; false turns the run's exit status into
        // 1.
        return (screenshot_.empty() || written_) && (uiLayout_.empty() || uiWritten_);
    }
    void Summary(std::ostream& s) const override {
        const desktop::FrameStats& stats = window_.stats();
        int w = 0, h = 0;
        window_.DrawableSize(&w, &h);
        // Formatted in a local stream so that the fixed notation and precision don't stick to the
        // caller's.
        std::ostringstream line;
        line << std::fixed << std::setprecision(1) << "frame time: " << stats.averageMs()
             << " ms average, " << stats.worstMs << " ms worst, " << stats.slowFrames
             << " over 33 ms, of " << stats.frames << " frames at " << w << "x" << h << "\n";
        if (!screenshot_.empty())
            line << "screenshot: " << screenshot_
                 << (written_ ? " (" + std::to_string(shotWidth_) + "x" +
                                    std::to_string(shotHeight_) + ")"
                              : " not written")
                 << "\n";
        s << line.str();
    }
    void Detach() override {
        if (!screenshot_.empty() && !written_ && !failed_)
            err_ << "heelsquad play: --screenshot " << screenshot_
                 << ": not written: the window was closed at frame " << frame_ << "\n";
    }

  private:
    void WriteUiLayout() {
        std::string why;
        auto f = CheckedOutput::Open("--ui " + uiLayout_, uiLayout_, CheckedOutput::Mode::Truncate,
                                     &why);
        if (f) {
            *f << window_.recordedUi().dump(2) << '\n';
            if (!f->Close()) why = f->problem();
        }
        // An empty why is the success signal: a failed open or close fills it.
        uiWritten_ = why.empty();
        if (!uiWritten_) err_ << "heelsquad play: " << why << "\n";
    }

    void Capture() {
        std::vector<unsigned char> rgba;
        std::string why;
        if (!window_.ReadFrame(rgba, &shotWidth_, &shotHeight_)) {
            why = screenshot_ + ": cannot read the frame back from OpenGL";
        } else if (desktop::WritePng(screenshot_, shotWidth_, shotHeight_, rgba, &why)) {
            written_ = true;
            return;
        }
        // Keeps Detach from reporting the same screenshot a second time.
        failed_ = true;
        err_ << "heelsquad play: --screenshot " << why << "\n";
    }

    desktop::GameWindow window_;
    std::string screenshot_, uiLayout_;
    long long lastFrame_;
    std::ostream& err_;
    long long frame_ = 0;
    bool written_ = false, failed_ = false, uiWritten_ = false;
    int shotWidth_ = 0, shotHeight_ = 0;
};

}  // namespace

void InstallPlayWindow() {
    // Captures nothing, as PlayWindowFactory is a plain function pointer.
    SetPlayWindow([](const PlayOptions& o, std::ostream& err) -> std::unique_ptr<FrameDriver> {
        desktop::WindowOptions window;
        window.width = o.width;
        window.height = o.height;
        // A screenshot run measures its frames: nothing waits for the display.
        window.vsync = o.screenshot.empty();
        return std::make_unique<WindowDriver>(window, o, err);
    });
}

}  // namespace hs::cli
