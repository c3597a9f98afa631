// heelsquad_fuzz: feeds mutated scenes, templates, build lists, input scripts and preference
// files to the real commands (check, sim, prefs), in-process, for a fixed time. Bad input must
// end in status 0 or 2 with a message; anything else is a finding:
//   - status 1 (an exception nobody turned into a message) is saved as OUT/<target>-error-N.json
//     with the message beside it, and the run goes on;
//   - a crash, an abort or a case running longer than --case-seconds saves the input as
//     OUT/<target>-crash.json (or -hang.json) and ends the run.
// The shipped assets are the seeds; a mutant that makes a reader say something new (its status
// and first line, numbers and names left out) joins the corpus.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "app/register_app.h"
#include "cli/register_cli.h"
#include "fuzz/mutator.h"
#include "fuzz/targets.h"

namespace fs = std::filesystem;

// Present when the program is built with the sanitizers: a memory error they find then saves
// the case as a crash does.
extern "C" void __sanitizer_set_death_callback(void (*)(void)) __attribute__((weak));

using namespace hs::fuzz;

namespace {

// What the crash handlers need, kept where a signal handler can reach it.
struct CaseInFlight {
    const char* text = nullptr;
    size_t size = 0;
    char crashPath[4096] = {};
    char hangPath[4096] = {};
};
CaseInFlight g_case;

void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) return;
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void SaveCase(const char* path) {
    if (!g_case.text || !path[0]) return;
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    WriteAll(fd, g_case.text, g_case.size);
    ::close(fd);
    const char note[] = "heelsquad_fuzz: the failing case is saved as ";
    WriteAll(2, note, sizeof note - 1);
    WriteAll(2, path, std::strlen(path));
    WriteAll(2, "\n", 1);
}

void OnCrash(int sig) {
    SaveCase(g_case.crashPath);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void OnHang(int) {
    SaveCase(g_case.hangPath);
    ::signal(SIGABRT, SIG_DFL);
    ::abort();
}

void OnSanitizerDeath() {
    SaveCase(g_case.crashPath);
}

void InstallHandlers() {
    if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(OnSanitizerDeath);
    // Its own stack, so a stack overflow can still be saved.
    static std::vector<char> altStack(1 << 16);
    stack_t ss{};
    ss.ss_sp = altStack.data();
    ss.ss_size = altStack.size();
    ::sigaltstack(&ss, nullptr);
    struct sigaction sa {};
    sa.sa_handler = OnCrash;
    sa.sa_flags = SA_ONSTACK;
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) ::sigaction(sig, &sa, nullptr);
    struct sigaction alarm {};
    alarm.sa_handler = OnHang;
    alarm.sa_flags = SA_ONSTACK;
    ::sigaction(SIGALRM, &alarm, nullptr);
}

void WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// The status and the first line of the message with numbers and quoted names left out: two
// cases that differ only there took the same way through the reader.
std::string Behaviour(int code, const std::string& err) {
    std::string line = err.substr(0, err.find('\n'));
    std::string sig = std::to_string(code) + ":";
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (quoted || (c >= '0' && c <= '9')) continue;
        sig += c;
        if (sig.size() > 160) break;
    }
    return sig;
}

struct Tally {
    uint64_t cases = 0;
    uint64_t errors = 0;
    size_t behaviours = 0;
};

}  // namespace

int main(int argc, char** argv) {
    hs::RegisterRunnerTypes();
    hs::RegisterGameTypes();
    CLI::App app{"heelsquad_fuzz: mutation fuzzing of the heelsquad file readers"};
    double seconds = 10;
    std::string only = "all", out = "fuzz-findings", root = HS_SOURCE_DIR;
    uint64_t seed = 1;
    double caseSeconds = 20;
    app.add_option("--seconds", seconds, "Total time, shared by the targets")
        ->capture_default_str();
    app.add_option("--target", only, "scene, template, build, script, prefs or all")
        ->capture_default_str();
    app.add_option("--out", out, "Folder for the cases that fail")->capture_default_str();
    app.add_option("--seed", seed, "Random seed of the mutations")->capture_default_str();
    app.add_option("--case-seconds", caseSeconds, "A case running longer is a hang")
        ->capture_default_str();
    app.add_option("--source", root, "Source folder (seeds come from its assets)")
        ->capture_default_str();
    CLI11_PARSE(app, argc, argv);

    std::vector<const Target*> targets;
    for (const Target& t : Targets())
        if (only == "all" || only == t.name) targets.push_back(&t);
    if (targets.empty()) {
        std::cerr << "heelsquad_fuzz: --target " << only << ": not a target\n";
        return 2;
    }

    const std::string work = MakeWorkFolder(root);
    if (work.empty()) {
        std::cerr << "heelsquad_fuzz: cannot make a work folder with a copy of " << root
                  << "/assets\n";
        return 1;
    }
    fs::create_directories(out);
    // A case that asks for all memory fails with an error instead of taking the machine down.
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur == RLIM_INFINITY) {
#if !defined(__SANITIZE_ADDRESS__)
        limit.rlim_cur = rlim_t{8} << 30;
        ::setrlimit(RLIMIT_AS, &limit);
#endif
    }
    InstallHandlers();

    hs::fuzz::Mutator mutator(seed);
    std::map<std::string, Tally> tallies;
    const double share = seconds / static_cast<double>(targets.size());
    bool clean = true;
    for (const Target* t : targets) {
        std::vector<std::string> corpus = ReadSeeds(root, *t);
        if (corpus.empty()) corpus.push_back("{}");
        for (const std::string& s : corpus) mutator.LearnKeys(s);
        std::set<std::string> seen;
        Tally& tally = tallies[t->name];
        std::snprintf(g_case.crashPath, sizeof g_case.crashPath, "%s/%s-crash.json", out.c_str(),
                      t->name.c_str());
        std::snprintf(g_case.hangPath, sizeof g_case.hangPath, "%s/%s-hang.json", out.c_str(),
                      t->name.c_str());
        const auto end = std::chrono::steady_clock::now() +
                         std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(share));
        // Each seed runs once as it is, then mutants of the corpus.
        size_t next = 0;
        while (std::chrono::steady_clock::now() < end) {
            std::string input = next < corpus.size()
                                    ? corpus[next]
                                    : mutator.Mutate(corpus[mutator.Below(corpus.size())],
                                                     corpus[mutator.Below(corpus.size())]);
            ++next;
            g_case.text = input.data();
            g_case.size = input.size();
            ::alarm(static_cast<unsigned>(std::max(1.0, caseSeconds)));
            const CaseResult r = RunCase(*t, work, input, tally.cases);
            ::alarm(0);
            g_case.text = nullptr;
            ++tally.cases;
            if (r.finding()) {
                ++tally.errors;
                clean = false;
                const std::string base =
                    out + "/" + t->name + "-error-" + std::to_string(tally.errors);
                WriteWhole(base + ".json", input);
                WriteWhole(base + ".txt", "status " + std::to_string(r.code) + "\n" + r.err);
                std::cerr << "heelsquad_fuzz: " << t->name << ": status " << r.code << ": "
                          << r.err.substr(0, r.err.find('\n')) << " (saved as " << base
                          << ".json)\n";
                continue;
            }
            if (seen.insert(Behaviour(r.code, r.err)).second && corpus.size() < 2000 &&
                input.size() < (size_t{1} << 20))
                corpus.push_back(input);
        }
        tally.behaviours = seen.size();
        std::cout << "fuzz " << t->name << ": " << tally.cases << " cases, " << tally.behaviours
                  << " behaviours, 0 crashes, " << tally.errors << " errors\n"
                  << std::flush;
    }
    RemoveWorkFolder(work);
    return clean ? 0 : 1;
}
