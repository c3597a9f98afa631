/*
 * Draws a progress bar by rewriting one terminal line; visible_ records whether there is something
 * to erase.
 */
#include "cli/progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace hs::cli {

void ProgressBar::Update(double done) {
    if (!shown_) return;
    auto now = std::chrono::steady_clock::now();
    // After Clear the limit does not apply, so the bar returns at once.
    if (visible_ && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    constexpr int kWidth = 30;
    // A zero total counts as complete. At 15 of 60 s, 7 marks and 25% show.
    double f = total_ > 0 ? std::clamp(done / total_, 0.0, 1.0) : 1.0;
    int filled = static_cast<int>(f * kWidth);
    char line[128];
    std::snprintf(line, sizeof line, "\rsim [%s%s] %3d%%  %.1f / %.1f s",
                  std::string(filled, '#').c_str(), std::string(kWidth - filled, '.').c_str(),
                  static_cast<int>(f * 100), done, total_);
    err_ << line << std::flush;
    visible_ = true;
}

void ProgressBar::Clear() {
    if (!visible_) return;
    err_ << "\r\033[K" << std::flush;
    visible_ = false;
}

}  // namespace hs::cli
