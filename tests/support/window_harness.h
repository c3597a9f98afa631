#pragma once
// Running the built `heelsquad` in a window for tests: a virtual X display of the test process's
// own (Xvfb) and the program run against it, its output kept in files of a TempDir; and reading
// back what the window wrote (its screenshot, UI layout and scene dump).
#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/codec.h"
#include "tests/support/cli_test_support.h"

namespace cli_test {

// An X server for this test process only: Xvfb chooses a free display number itself and
// writes it to a pipe, so parallel test processes never share or race for one.
class VirtualDisplay {
  public:
    static VirtualDisplay& Get();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool ready() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    const std::string& problem() const { return problem_; }

  private:
    VirtualDisplay();

    pid_t pid_ = -1;
    std::string name_, problem_;
};

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

// The built `heelsquad` running with `args`; `display` empty: no display at all.
class Program {
  public:
    Program(const std::vector<std::string>& args, const std::string& display, const TempDir& dir);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void Signal(int sig) const;
    ProgramRun Wait(int seconds = 180);

  private:
    pid_t pid_ = -1;
    std::string outPath_, errPath_;
};

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& display,
                      const TempDir& dir);

#define REQUIRE_DISPLAY()                                                                    \
    do {                                                                                     \
        if (!VirtualDisplay::Get().ready()) GTEST_SKIP() << VirtualDisplay::Get().problem(); \
    } while (0)

// A screenshot as RGBA rows from the top; empty (0 by 0) when the file is missing or no PNG.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    const unsigned char* At(int x, int y) const {
        return rgba.data() +
               (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    }
};

Picture LoadPng(const std::string& path);

hs::Json ReadJson(const std::string& path);

// The UI layout's element at `path` ("Canvas/StartButton"), or null.
const hs::Json* Element(const hs::Json& ui, const std::string& path);
// The scene dump's object at `path`, or null.
const hs::Json* ObjectIn(const hs::Json& dump, const std::string& path);
// The dumped object's component of `type`, or null.
const hs::Json* ComponentOf(const hs::Json& object, const std::string& type);

// Pixels: a lit surface keeps its colour's proportions (`SameHue` compares the channels relative
// to the largest); text is drawn flat, in its own colour (`Exactly`).
bool SameHue(const unsigned char* px, const hs::Json& colour, double tolerance);
bool Exactly(const unsigned char* px, const hs::Json& colour);

// The frames at which a watched value changed, with the values; and the value at `frame`.
std::vector<std::pair<long long, hs::Json>> Changes(const std::vector<hs::Json>& trace,
                                                    const std::string& path);
hs::Json ValueAt(const std::vector<std::pair<long long, hs::Json>>& changes, long long frame);

// The centre of a UI layout element's rectangle.
std::pair<double, double> Centre(const hs::Json& element);

// The first material called `name` on any renderer of the scene dump, with its fields; null
// when there is none.
hs::Json MaterialIn(const hs::Json& dump, const std::string& name);
// The value of `field` of the `type` component of the dumped object at `path`; null when absent.
hs::Json FieldOf(const hs::Json& dump, const std::string& path, const std::string& type,
                 const std::string& field);

}  // namespace cli_test
