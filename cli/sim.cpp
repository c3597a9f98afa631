#include "cli/sim.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <sstream>

#include "app/autopilot.h"
#include "app/startup_services.h"
#include "cli/input_script.h"
#include "cli/match_outcome.h"
#include "cli/progress.h"
#include "cli/trace.h"
#include "cli/watch.h"
#include "cli/world_dump.h"
#include "engine/core/checked_output.h"
#include "engine/core/input_file.h"
#include "engine/core/json_reader.h"
#include "engine/core/world.h"
#include "engine/scene/asset_library.h"

namespace hs::cli {

namespace {

namespace fs = std::filesystem;

// Thrown for bad input found before the run starts; the message is complete.
struct BadInput {
    std::string message;
};

// The size test comes first because the unsigned subtraction would wrap for a string shorter than
// the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Keeps a multi-line log text on one line of stderr; the trace still gets the text unchanged.
std::string OneLine(std::string s) {
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s;
}

// Output files are checked before the run but only created once the first scene has loaded, so
// bad input leaves earlier results as they were.
void CheckWritable(const std::string& option, const std::string& path) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (fs::is_directory(path, ec))
            throw BadInput{option + " " + path + ": cannot write: it is a folder"};
        // Neither creates nor truncates, and a FIFO without a reader does not block the run.
        const int probe = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
        if (probe < 0)
            throw BadInput{option + " " + path + ": cannot write: " + std::strerror(errno)};
        ::close(probe);
        return;
    }
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = ".";
    if (!fs::is_directory(folder, ec))
        throw BadInput{option + " " + path + ": cannot write: no folder " + folder.string()};
    if (::access(folder.c_str(), W_OK) != 0)
        throw BadInput{option + " " + path + ": cannot write: " + std::strerror(errno)};
}

// Whether scene 0 of the build is a boot scene that starts the platform services, that is,
// carries StartupServices on one of its objects.
bool BootStartsServices(const AssetLibrary& library) {
    Json doc;
    try {
        doc = ReadJson(ReadInputFile(library.ScenePath(0)));
    } catch (const std::runtime_error&) {
        return false;  // loading the scene reports it
    }
    std::vector<const Json*> objects;
    if (doc.is_object() && doc.contains("objects")) objects.push_back(&doc["objects"]);
    while (!objects.empty()) {
        const Json& list = *objects.back();
        objects.pop_back();
        if (!list.is_array()) continue;
        for (const Json& object : list) {
            if (!object.is_object()) continue;
            if (auto c = object.find("components");
                c != object.end() && c->is_object() && c->contains("StartupServices"))
                return true;
            if (auto children = object.find("children"); children != object.end())
                objects.push_back(&*children);
        }
    }
    return false;
}

// A file the run reads or writes, as far as telling two options' files apart goes: the same
// file when both exist and are one (a link, a second name), or both would be made at one path.
struct FileIdentity {
    bool exists = false;
    bool regular = true;  // a device (/dev/null) or a pipe may well be named twice
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;  // absolute, links followed as far as they lead
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity id;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        id.exists = true;
        id.regular = S_ISREG(st.st_mode);
        id.device = st.st_dev;
        id.inode = st.st_ino;
        return id;
    }
    std::error_code ec;
    id.path = fs::weakly_canonical(fs::absolute(path, ec), ec).string();
    return id;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists != b.exists || !a.regular || !b.regular) return false;
    return a.exists ? a.device == b.device && a.inode == b.inode : a.path == b.path;
}

// Refuses, before the run, an output that would overwrite one of the run's inputs (the
// preferences, the input script, the build and its scenes) or another output.
void CheckOutputsApart(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::vector<std::pair<std::string, std::string>>& outputs) {
    std::vector<std::pair<std::string, FileIdentity>> seen;
    for (const auto& [option, path] : inputs) seen.emplace_back(option, IdentityOf(path));
    for (const auto& [option, path] : outputs) {
        FileIdentity id = IdentityOf(path);
        for (const auto& [other, otherId] : seen)
            if (SameFile(id, otherId))
                throw BadInput{EscapeControlChars(option + " " + path +
                                                  ": cannot write: it is also " + other)};
        seen.emplace_back("the " + option + " file", id);
    }
}

std::unique_ptr<CheckedOutput> OpenOutput(const std::string& option, const std::string& path) {
    std::string why;
    auto f = CheckedOutput::Open(option + " " + path, path, CheckedOutput::Mode::Truncate, &why);
    if (!f) throw BadInput{why};
    return f;
}

class Runner {
  public:
    // Keeps references to the options and both streams, so they must outlive the runner.
    Runner(const SimOptions& o, std::ostream& out, std::ostream& err, bool errIsTerminal)
        : o_(o), out_(out), err_(err), errIsTerminal_(errIsTerminal) {}

    int Run();

  private:
    void Prepare();
    void Hook();
    void Loop();
    bool Finish();  // false when a result could not be written
    void PrintSummary(std::ostream& s, double wallSeconds) const;
    // Looks at the outputs written during the run; true once one failed or lost its reader,
    // which ends the run.
    bool OutputsLost();
    void LookAtOutputs();
    // Reports each failed output once; false when any failed.
    bool ReportOutputs();
    TraceClock Clock() const { return {frame_, clock_->timeD, clock_->realD}; }
    void Report(const std::string& line);  // one line on stderr, around the progress bar

    const SimOptions& o_;
    std::ostream& out_;
    std::ostream& err_;
    bool errIsTerminal_;

    // Set up by Prepare.
    long long totalFrames_ = 0;
    std::vector<WatchPath> watchPaths_;
    std::vector<ScriptAction> actions_;
    std::shared_ptr<AssetLibrary> library_;
    int startIndex_ = 0;
    bool startServices_ = false;  // the run skips a boot scene that would start the services
    std::unique_ptr<CheckedOutput> traceFile_;
    std::shared_ptr<LocalAnalytics> analytics_;
    std::ostringstream traceUntilLoaded_;  // lines written before the first scene has loaded
    TraceWriter trace_;
    std::unique_ptr<Watcher> watcher_;
    std::unique_ptr<ProgressBar> progress_;

    // What the run did, for the summary.
    long long frame_ = 0;  // the frame being run (0: the first scene load)
    std::vector<std::pair<int, std::string>> scenes_;
    std::string outcome_ = "none";
    int events_ = 0, warnings_ = 0, errors_ = 0;
    size_t actionsDone_ = 0;  // input actions whose frame came (run or failed)
    std::unique_ptr<Autopilot> autopilot_;
    MatchOutcome match_;  // the shooter's end panels
    std::map<std::string, int> prefsAtStart_;
    std::vector<std::string> outputProblems_;  // one line per output that failed
    bool readerGone_ = false;                  // the trace's reader closed the pipe
    long long stoppedAt_ = -1;                 // the frame the run ended on an output
    CheckedOutput* stdoutTrace_ = nullptr;     // `out_` when the trace goes there and is ours

    // Last: the world goes first, while everything its hooks reach still exists.
    std::unique_ptr<World> world_;
    const Time* clock_ = nullptr;  // the world's; still there while the world shuts down
};

// progress_ is null until the end of Prepare, so errors found there are printed without a bar to
// clear.
void Runner::Report(const std::string& line) {
    if (progress_) progress_->Clear();
    err_ << line << '\n';
}

void Runner::Prepare() {
    const SimOptions& o = o_;
    const double maxDt = Time{}.maximumDeltaTime;
    if (!(o.dt > 0) || o.dt > maxDt)
        throw BadInput{"--dt " + std::to_string(o.dt) + ": must be more than 0 and at most " +
                       std::to_string(maxDt) + " s (longer frames would be clamped)"};
    if (o.untilClosed && o.driver) {
        totalFrames_ = std::numeric_limits<long long>::max();
    } else if (o.frames) {
        totalFrames_ = *o.frames;
    } else {
        double seconds = o.seconds.value_or(kDefaultSimSeconds);
        double frames = std::ceil(seconds / o.dt - 1e-9);
        if (!(frames <= 1e12))
            throw BadInput{"--seconds: a run of more than 10^12 frames is too long"};
        totalFrames_ = static_cast<long long>(frames);
    }
    if (totalFrames_ < 1) throw BadInput{"the run must be at least one frame long"};

    for (const std::string& w : o.watch) {
        try {
            watchPaths_.push_back(ParseWatchPath(w));
        } catch (const std::invalid_argument& e) {
            throw BadInput{e.what()};
        }
    }
    if (!o.input.empty()) {
        actions_ = LoadInputScript(o.input, o.driver != nullptr);  // ScriptError: bad input
        ScheduleActions(actions_, o.dt);
    }

    if (EndsWith(o.scene, ".json")) {
        library_ = AssetLibrary::SingleScene(o.assets, o.scene);  // as given, else inside assets
        startIndex_ = 0;
    } else {
        library_ = AssetLibrary::Open(o.assets, o.build);
        if (!o.scene.empty()) {
            startIndex_ = library_->FindScene(o.scene);
            if (startIndex_ < 0) {
                std::string names;
                for (int i = 0; i < library_->SceneCount(); ++i)
                    names += (i ? ", " : "") + std::to_string(i) + " " + library_->SceneName(i);
                throw BadInput{"--scene " + o.scene + ": not in " + o.build + " (scenes: " + names +
                               ")"};
            }
        }
        startServices_ = startIndex_ > 0 && BootStartsServices(*library_);
    }

    bool prefsMissing = false;
    if (std::string why = o.prefs.empty() ? "" : InputFileProblem(o.prefs, &prefsMissing);
        !why.empty() && !prefsMissing)
        throw BadInput{EscapeControlChars("--prefs " + o.prefs + ": cannot read: " + why)};
    if (!o.analytics.empty()) CheckWritable("--analytics", o.analytics);
    if (!o.dump.empty()) CheckWritable("--dump", o.dump);
    for (const auto& [option, path] : o.outputs) CheckWritable(option, path);
    std::vector<std::pair<std::string, std::string>> inputs, outputs;
    if (!o.prefs.empty()) inputs.emplace_back("the --prefs file", o.prefs);
    if (!o.input.empty()) inputs.emplace_back("the --input file", o.input);
    if (!EndsWith(o.scene, ".json"))
        inputs.emplace_back("the --build file", (fs::path(o.assets) / o.build).string());
    for (int i = 0; i < library_->SceneCount(); ++i)
        inputs.emplace_back("scene " + std::to_string(i) + " of the build", library_->ScenePath(i));
    if (!o.trace.empty() && o.trace != "-") outputs.emplace_back("--trace", o.trace);
    if (!o.analytics.empty()) outputs.emplace_back("--analytics", o.analytics);
    if (!o.dump.empty()) outputs.emplace_back("--dump", o.dump);
    outputs.insert(outputs.end(), o.outputs.begin(), o.outputs.end());
    CheckOutputsApart(inputs, outputs);
    if (o.trace == "-") {
        trace_ = TraceWriter(&out_);
        stdoutTrace_ = dynamic_cast<CheckedOutput*>(&out_);
    } else if (!o.trace.empty()) {
        CheckWritable("--trace", o.trace);
        trace_ = TraceWriter(&traceUntilLoaded_);
    }
    watcher_ = std::make_unique<Watcher>(std::move(watchPaths_));
    const bool bar = errIsTerminal_ && !o.quiet && !o.driver && totalFrames_ * o.dt > 2.0;
    progress_ = std::make_unique<ProgressBar>(err_, bar, bar ? totalFrames_ * o.dt : 0.0);
}

void Runner::Hook() {
    world_ = std::make_unique<World>(o_.seed);
    World& w = *world_;
    clock_ = &w.time;
    Services& s = w.services;
    // The log first: problems found while the services start are traced too.
    s.log.AddSink([this](LogLevel level, const std::string& text) {
        trace_.LogLine(Clock(), level, text);
        if (level == LogLevel::Info) return;
        (level == LogLevel::Warning ? warnings_ : errors_)++;
        Report("frame " + std::to_string(frame_) + " " + LogLevelName(level) + ": " +
               OneLine(text));
    });
    if (o_.driver) o_.driver->Attach(w);  // the window's services (haptics) before the hooks

    if (!o_.prefs.empty()) s.prefs = std::make_shared<FilePreferences>(o_.prefs, s.log);
    s.prefs->onSet = [this](const std::string& key, int value) {
        trace_.Prefs(Clock(), key, value);
    };
    prefsAtStart_ = s.prefs->All();

    auto analytics =
        std::make_shared<LocalAnalytics>(s.log, o_.analytics, "--analytics " + o_.analytics);
    analytics_ = analytics;
    analytics->onEvent = [this](const std::string& id) {
        ++events_;
        if (EndsWith(id, ":Complete") || EndsWith(id, ":Fail")) outcome_ = id;
        trace_.Event(Clock(), id);
    };
    s.analytics = analytics;

    s.haptics->onPlay = [this](const HapticPattern& p) { trace_.Haptic(Clock(), p); };

    w.onSceneLoaded.push_back([this](const SceneInfo& scene) {
        scenes_.emplace_back(scene.buildIndex, scene.name);
        trace_.Scene(Clock(), scene.buildIndex, scene.name);
        if (o_.autopilot) autopilot_ = PickAutopilot(*world_);
    });
    w.SetSceneSource(library_);
}

void Runner::Loop() {
    World& w = *world_;
    // Started past the boot scene, the run starts the services as the boot scene would have.
    if (startServices_) w.CreateGameObject("StartupServices")->AddComponent<StartupServices>();
    w.LoadSceneNow(startIndex_);  // SceneError: bad input
    if (!o_.trace.empty() && o_.trace != "-") {
        traceFile_ = OpenOutput("--trace", o_.trace);
        *traceFile_ << traceUntilLoaded_.str();
        trace_ = TraceWriter(traceFile_.get());
    }
    watcher_->Sample(w, Clock(), trace_);
    match_.Sample(w, Clock(), trace_);
    if (OutputsLost()) return;

    FrameDriver* driver = o_.driver;
    const float maxDt = w.time.maximumDeltaTime;
    size_t next = 0;
    for (long long k = 1; k <= totalFrames_; ++k) {
        frame_ = k;
        if (driver && !driver->BeginFrame(w)) break;  // the player closed the window
        for (; next < actions_.size() && actions_[next].frame <= k; ++next) {
            const ScriptAction& a = actions_[next];
            std::string problem;
            if (a.IsPointer() && driver) {
                trace_.Call(Clock(), a.written);
                problem = driver->Pointer(w, a);
            } else {
                problem = ApplyAction(w, a, [&] { trace_.Call(Clock(), a.written); });
            }
            if (!problem.empty()) {
                trace_.Error(Clock(), problem);
                ++errors_;
                Report("frame " + std::to_string(k) + " error: " + problem);
            }
        }
        actionsDone_ = next;
        if (autopilot_) autopilot_->Frame(w);
        if (driver && o_.realTime) {
            // A frame covers the real time since the last one, clamped as the world clamps it.
            w.Step(std::min(static_cast<float>(driver->FrameSeconds()), maxDt));
        } else {
            // Each frame gets the dt that brings the world's unscaled clock to k * dt, so float
            // rounding never piles up over a long run and `at` times land where expected.
            double target = static_cast<double>(k) * o_.dt;
            w.Step(static_cast<float>(target - w.time.realD));
        }
        watcher_->Sample(w, Clock(), trace_);
        if (match_.Sample(w, Clock(), trace_)) outcome_ = match_.last();
        if (driver) driver->EndFrame(w, k == totalFrames_);
        progress_->Update(w.time.realD);
        if (OutputsLost()) break;
    }
}

void Runner::LookAtOutputs() {
    // What goes into a pipe is handed on each frame: its reader sees the run as it goes, and
    // a reader that stopped reading ends the run now rather than at the end.
    if (stdoutTrace_ && stdoutTrace_->toPipe()) stdoutTrace_->Flush();
    if (traceFile_ && traceFile_->toPipe()) traceFile_->Flush();
    auto note = [this](const OutputStatus& status) {
        if (status.readerGone)
            readerGone_ = true;
        else if (!status.ok && std::find(outputProblems_.begin(), outputProblems_.end(),
                                         status.problem) == outputProblems_.end())
            outputProblems_.push_back(status.problem);
    };
    if (o_.trace == "-") note(StatusOf(out_, "standard output"));
    if (traceFile_) note(StatusOf(*traceFile_, traceFile_->name()));
    if (analytics_ && !analytics_->writeProblem().empty())
        note({false, false, analytics_->writeProblem()});
    if ((!outputProblems_.empty() || readerGone_) && stoppedAt_ < 0) stoppedAt_ = frame_;
}

bool Runner::OutputsLost() {
    if (stoppedAt_ < 0) LookAtOutputs();
    return stoppedAt_ >= 0;
}

bool Runner::ReportOutputs() {
    LookAtOutputs();  // the last look, once everything is flushed
    for (const std::string& p : outputProblems_) Report("error: " + p);
    return outputProblems_.empty();
}

bool Runner::Finish() {
    bool ok = true;
    if (o_.dump.empty()) return ok;
    std::string why;
    auto dump =
        CheckedOutput::Open("--dump " + o_.dump, o_.dump, CheckedOutput::Mode::Truncate, &why);
    if (dump) {
        *dump << DumpWorld(*world_, Clock()).dump(2, ' ', false, Json::error_handler_t::replace)
              << '\n';
        if (!dump->Close()) why = dump->problem();
    }
    if (!why.empty()) {
        Report("error: " + why);
        ok = false;
    }
    return ok;
}

void Runner::PrintSummary(std::ostream& s, double wallSeconds) const {
    const Time& time = world_->time;
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(3);
    std::string sceneList;
    size_t first = scenes_.size() > 6 ? scenes_.size() - 6 : 0;
    if (first > 0) sceneList = "... -> ";
    for (size_t i = first; i < scenes_.size(); ++i)
        sceneList +=
            (i > first ? " -> " : "") + std::to_string(scenes_[i].first) + " " + scenes_[i].second;
    std::string last = scenes_.empty()
                           ? "none"
                           : std::to_string(scenes_.back().first) + " " + scenes_.back().second;
    text << "scenes:    " << sceneList << " (" << scenes_.size() << " loaded; last: " << last
         << ")\n";
    text << "outcome:   " << outcome_ << "\n";
    if (stoppedAt_ >= 0)
        text << "stopped:   at frame " << stoppedAt_ << ": "
             << (outputProblems_.empty() ? "the trace's reader closed the pipe"
                                         : "an output could not be written")
             << "\n";
    if (!o_.input.empty())
        text << "input:     " << actionsDone_ << " of " << actions_.size() << " actions reached"
             << (actionsDone_ < actions_.size() ? " (the rest come after the end of the run)" : "")
             << "\n";
    text << "events:    " << events_ << " design event" << (events_ == 1 ? "" : "s") << "\n";
    text << "log:       " << warnings_ << " warning" << (warnings_ == 1 ? "" : "s") << ", "
         << errors_ << " error" << (errors_ == 1 ? "" : "s") << "\n";
    text << "simulated: " << time.timeD << " s game, " << time.realD << " s real, "
         << time.frameCount << " frames\n";
    double speed = wallSeconds > 0 ? time.realD / wallSeconds : 0;
    text << "speed:     " << wallSeconds << " s wall, ";
    text.precision(speed >= 100 ? 0 : 1);
    text << speed << "x real time\n";
    if (o_.driver) o_.driver->Summary(text);
    s << text.str();
}

int Runner::Run() {
    try {
        Prepare();
        if (o_.driver) {
            std::string why;
            if (!o_.driver->Open(&why)) {
                Report(why);
                return kExitNoWindow;
            }
        }
        Hook();
        auto wallStart = std::chrono::steady_clock::now();
        Loop();
        double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        progress_->Clear();
        bool written = Finish();
        if (o_.driver && !o_.driver->Succeeded()) written = false;
        // Quitting keeps what the game stored, as the app does when it closes. An untouched
        // store is left alone (a damaged file stays as it was, for a person to look at).
        if (world_->services.prefs->All() != prefsAtStart_) world_->services.prefs->Save();
        trace_.Flush();
        if (!o_.quiet) PrintSummary(o_.trace == "-" ? err_ : out_, wall);
        world_.reset();  // the last lines: whatever the objects say as they are destroyed
        if (o_.driver) o_.driver->Detach();
        trace_.Flush();
        if (traceFile_) traceFile_->Close();
        if (!ReportOutputs()) written = false;
        return written ? 0 : 1;
    } catch (const BadInput& e) {
        Report(e.message);
        return 2;
    } catch (const ScriptError& e) {
        for (const std::string& p : e.problems()) Report(p);
        return 2;
    } catch (const SceneError& e) {
        Report(e.what());
        return 2;
    } catch (const std::exception& e) {
        Report(std::string(o_.driver ? "heelsquad play" : "heelsquad sim") + ": frame " +
               std::to_string(frame_) + ": stopped: " + e.what());
        return 1;
    }
}

}  // namespace

// The runner lives only for this call; a world left over after an exception is destroyed here,
// while both streams still exist.
int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Runner runner(options, out, err, errIsTerminal);
    return runner.Run();
}

}  // namespace hs::cli
