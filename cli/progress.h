#pragma once
// A one-line progress bar on a terminal, redrawn at most ten times a second.
#include <chrono>
#include <ostream>

namespace hs::cli {

class ProgressBar {
  public:
    ProgressBar(std::ostream& err, bool shown, double totalSeconds)
        : err_(err), shown_(shown), total_(totalSeconds) {}
    ~ProgressBar() { Clear(); }
    // `done`: simulated seconds so far.
    void Update(double done);
    // Removes the bar so another line can be printed in its place (it comes back on Update).
    void Clear();

  private:
    std::ostream& err_;
    bool shown_;
    bool visible_ = false;
    double total_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace hs::cli
