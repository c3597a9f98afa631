/*
 * Runs the program in a real window on a private X server and reads back what it leaves behind.
 * VirtualDisplay starts the server once and supplies the display name; Program forks the game
 * against that name with its output sent to files, and Wait turns the finished process into a code
 * and two strings. The remaining functions are lookups over the parsed JSON and the pixels of a
 * screenshot. Their pointer results lead into the document passed in, so that document must
 * outlive them.
 */
#include "tests/support/window_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stb/stb_image.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace cli_test {

namespace {

// Does the shell's search by hand: the first PATH entry holding an executable of that name wins,
// and an empty string means none was found.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        // The last entry has no colon after it and runs to the end of the string; start then
        // passes the size and the loop stops.
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return {};
}

}  // namespace

VirtualDisplay& VirtualDisplay::Get() {
    // Built on the first call, so a test program that never asks for a display starts no server.
    // Later calls share it, and its destructor stops the server when the program exits.
    static VirtualDisplay display;
    return display;
}

VirtualDisplay::~VirtualDisplay() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

// On failure this sets problem_ and leaves name_ empty, which is how ready() tells the two
// outcomes apart.
VirtualDisplay::VirtualDisplay() {
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        problem_ = "Xvfb is not installed (scripts/install-deps installs it)";
        return;
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        problem_ = "no pipe for Xvfb";
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // no display left behind by a killed test
        ::close(fds[0]);
        int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        // The write end stays open across the exec, so its number can be handed to Xvfb as the
        // descriptor to report on.
        const std::string fd = std::to_string(fds[1]);
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x720x24",
                "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's copy of the write end is closed by now, so if Xvfb dies the read sees the end
    // of the pipe at once and the loop need not run to its deadline.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The number may arrive in pieces, so reading goes on until the newline that ends it. Each
    // poll waits at most 200 ms, which lets the deadline be checked in between.
    while (std::chrono::steady_clock::now() < deadline && number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 200) <= 0) continue;
        char buffer[32];
        ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    // Without the newline the digits could be cut short, so a partial number counts as a failed
    // start.
    if (number.empty() || number.find('\n') == std::string::npos) {
        problem_ = "Xvfb did not start";
        return;
    }
    // The text "99" followed by a newline becomes ":99".
    name_ = ":" + number.substr(0, number.find('\n'));
}

Program::Program(const std::vector<std::string>& args, const std::string& display,
                 const TempDir& dir) {
    // Numbers the output files so that several runs can share one TempDir without overwriting each
    // other.
    static int counter = 0;
    const std::string tag = std::to_string(counter++);
    outPath_ = dir.Path("stdout" + tag);
    errPath_ = dir.Path("stderr" + tag);
    pid_ = ::fork();
    // The parent returns here with the child's id; everything below happens in the child alone, up
    // to the exec.
    if (pid_ != 0) return;
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    // In a sanitizer build the window system and the GL driver keep a few blocks to the end
    // (SDL's D-Bus connection, Mesa's driver state) in libraries unloaded by then, which
    // the leak report cannot name or suppress; every other check stays on.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Keeps the caller's options and adds one at the end: "a=1" becomes "a=1:detect_leaks=0",
    // while an unset or empty variable gives just "detect_leaks=0".
    const std::string options =
        std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    ::signal(SIGINT, SIG_DFL);  // the window turns these into a clean quit
    ::signal(SIGTERM, SIG_DFL);
    if (display.empty())
        ::unsetenv("DISPLAY");
    else
        ::setenv("DISPLAY", display.c_str(), 1);
    int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    std::vector<std::string> all = {HS_BIN_DIR "/heelsquad"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
}

Program::~Program() {
    // Wait sets pid_ to -1 once the process is reaped, so only a program still unreaped is killed
    // here.
    if (pid_ <= 0) return;  // a test that gave up early: do not leave the game running
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void Program::Signal(int sig) const {
    ::kill(pid_, sig);
}

ProgramRun Program::Wait(int seconds) {
    ProgramRun r;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // With WNOHANG the call returns 0 while the program runs, so this loop can watch the deadline,
    // sleeping 20 ms between looks.
    while (::waitpid(pid_, &status, WNOHANG) != pid_) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
            // Set before the captured stderr is appended below, so the timeout message comes first
            // in r.err.
            r.err = "heelsquad did not finish in time\n";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
    // A program ended by a signal has no exit status, and its code stays at -1.
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    r.out = ReadFile(outPath_);
    r.err += ReadFile(errPath_);
    return r;
}

ProgramRun RunProgram(const std::vector<std::string>& args, const std::string& display,
                      const TempDir& dir) {
    return Program(args, display, dir).Wait();
}

Picture LoadPng(const std::string& path) {
    Picture p;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which gives the four bytes per pixel that
    // Picture::At counts on.
    unsigned char* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 4);
    if (!data) return p;
    p.rgba.assign(data, data + static_cast<size_t>(p.width) * static_cast<size_t>(p.height) * 4);
    stbi_image_free(data);
    return p;
}

hs::Json ReadJson(const std::string& path) {
    return hs::Json::parse(ReadFile(path));
}

const hs::Json* Element(const hs::Json& ui, const std::string& path) {
    for (const hs::Json& e : ui["elements"])
        if (e["path"] == path) return &e;
    return nullptr;
}

const hs::Json* ObjectIn(const hs::Json& dump, const std::string& path) {
    for (const hs::Json& o : dump["objects"])
        if (o["path"] == path) return &o;
    return nullptr;
}

const hs::Json* ComponentOf(const hs::Json& object, const std::string& type) {
    for (const hs::Json& c : object["components"])
        if (c["type"] == type) return &c;
    return nullptr;
}

// A lit surface keeps its colour's proportions: compare the channels relative to the largest.
bool SameHue(const unsigned char* px, const hs::Json& colour, double tolerance) {
    const double r = colour[0], g = colour[1], b = colour[2];
    const double top = std::max({r, g, b}), ptop = std::max({px[0], px[1], px[2]});
    // Black has no proportions to compare, and in a pixel whose largest channel is below 50
    // rounding would distort them. This also keeps the divisions below away from zero.
    if (top <= 0 || ptop < 50) return false;
    // The colour (1, 0.5, 0) matches a pixel (200, 100, 0), since both reduce to 1, 0.5, 0;
    // brightness drops out.
    return std::abs(px[0] / ptop - r / top) < tolerance &&
           std::abs(px[1] / ptop - g / top) < tolerance &&
           std::abs(px[2] / ptop - b / top) < tolerance;
}

// Text is drawn flat: its solid pixels have the label's colour itself.
bool Exactly(const unsigned char* px, const hs::Json& colour) {
    // Colour channels run from 0 to 1 and pixels from 0 to 255. A channel of 0.5 scales to 127.5,
    // so pixel values from 88 to 167 pass. Alpha is not compared.
    for (int i = 0; i < 3; ++i)
        if (std::abs(px[i] - colour[i].get<double>() * 255) > 40) return false;
    return true;
}

// The frames at which a watched value changed, with the values.
std::vector<std::pair<long long, hs::Json>> Changes(const std::vector<hs::Json>& trace,
                                                    const std::string& path) {
    // Takes each watch line for the path as a change, in trace order, without comparing
    // neighbouring values.
    std::vector<std::pair<long long, hs::Json>> out;
    for (const hs::Json& l : trace)
        if (l["type"] == "watch" && l["path"] == path) out.emplace_back(l["frame"], l["value"]);
    return out;
}

// The last entry at or before the frame wins, so the list must be in frame order. With changes at
// frames 10 and 30, frame 20 gives the value from 10, and frame 5 gives null.
hs::Json ValueAt(const std::vector<std::pair<long long, hs::Json>>& changes, long long frame) {
    hs::Json v;
    for (const auto& [f, value] : changes)
        if (f <= frame) v = value;
    return v;
}

std::pair<double, double> Centre(const hs::Json& element) {
    // The rectangle holds two opposite corners, not a size: [10, 20, 110, 60] has its centre at
    // (60, 40).
    const hs::Json& r = element["rect"];
    return {(r[0].get<double>() + r[2].get<double>()) / 2,
            (r[1].get<double>() + r[3].get<double>()) / 2};
}

// The first material called `name` on any renderer of the dump, with its fields.
hs::Json MaterialIn(const hs::Json& dump, const std::string& name) {
    // Components without a materials field are passed over, so the search can run through the
    // whole dump.
    for (const hs::Json& o : dump["objects"])
        for (const hs::Json& c : o["components"])
            if (c["fields"].contains("materials"))
                for (const hs::Json& m : c["fields"]["materials"])
                    if (m["name"] == name) return m;
    return nullptr;
}

hs::Json FieldOf(const hs::Json& dump, const std::string& path, const std::string& type,
                 const std::string& field) {
    const hs::Json* o = ObjectIn(dump, path);
    // The component is looked up only if the object was found; missing either one gives a null
    // value.
    const hs::Json* c = o ? ComponentOf(*o, type) : nullptr;
    return c ? (*c)["fields"][field] : hs::Json();
}

}  // namespace cli_test
