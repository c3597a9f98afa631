#include "cli/sim.h"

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

#include "app/startup_services.h"
#include "cli/autopilot.h"
#include "cli/input_script.h"
#include "cli/match_outcome.h"
#include "cli/progress.h"
#include "cli/trace.h"
#include "cli/watch.h"
#include "cli/world_dump.h"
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

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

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
        std::ofstream probe(path, std::ios::out | std::ios::app);  // neither creates nor truncates
        if (!probe) throw BadInput{option + " " + path + ": cannot write: " + std::strerror(errno)};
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

std::unique_ptr<std::ofstream> OpenOutput(const std::string& option, const std::string& path) {
    auto f =
        std::make_unique<std::ofstream>(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!*f) throw BadInput{option + " " + path + ": cannot write: " + std::strerror(errno)};
    return f;
}

class Runner {
  public:
    Runner(const SimOptions& o, std::ostream& out, std::ostream& err, bool errIsTerminal)
        : o_(o), out_(out), err_(err), errIsTerminal_(errIsTerminal) {}

    int Run();

  private:
    void Prepare();
    void Hook();
    void Loop();
    bool Finish();  // false when a result could not be written
    void PrintSummary(std::ostream& s, double wallSeconds) const;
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
    std::unique_ptr<std::ofstream> traceFile_;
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

    // Last: the world goes first, while everything its hooks reach still exists.
    std::unique_ptr<World> world_;
    const Time* clock_ = nullptr;  // the world's; still there while the world shuts down
};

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
    if (o.trace == "-") {
        trace_ = TraceWriter(&out_);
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

    auto analytics = std::make_shared<LocalAnalytics>(s.log, o_.analytics);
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
    }
}

bool Runner::Finish() {
    bool ok = true;
    if (o_.dump.empty()) return ok;
    std::ofstream dump(o_.dump, std::ios::out | std::ios::binary | std::ios::trunc);
    dump << DumpWorld(*world_, Clock()).dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
    dump.flush();
    if (!dump) {
        Report("error: --dump " + o_.dump + ": cannot write: " + std::strerror(errno));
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
        if (traceFile_ && !traceFile_->flush()) {
            Report("error: --trace " + o_.trace + ": write failed");
            written = false;
        }
        trace_.Flush();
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

int RunSim(const SimOptions& options, std::ostream& out, std::ostream& err, bool errIsTerminal) {
    Runner runner(options, out, err, errIsTerminal);
    return runner.Run();
}

}  // namespace hs::cli
