// heelsquad_libfuzzer: the fuzz targets under clang's libFuzzer, which steers the mutations by
// the code they reach. One target a run, named by HS_FUZZ_TARGET (scene, template, build,
// script, prefs); scripts/fuzz --libfuzzer runs each in turn. A case ending in a status other
// than 0 or 2 aborts, so libFuzzer saves it like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/register_app.h"
#include "cli/register_cli.h"
#include "fuzz/targets.h"

namespace {

const hs::fuzz::Target* g_target = nullptr;
std::string g_work;

void RemoveWork() {
    hs::fuzz::RemoveWorkFolder(g_work);
}

// The same input takes the same path every time (libFuzzer replays cases).
uint64_t RoundOf(const uint8_t* data, size_t size) {
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hs::RegisterRunnerTypes();
    hs::RegisterGameTypes();
    const char* name = std::getenv("HS_FUZZ_TARGET");
    g_target = hs::fuzz::FindTarget(name ? name : "");
    if (!g_target) {
        std::fprintf(stderr,
                     "heelsquad_libfuzzer: set HS_FUZZ_TARGET to scene, template, build, script "
                     "or prefs\n");
        std::exit(2);
    }
    g_work = hs::fuzz::MakeWorkFolder(HS_SOURCE_DIR);
    if (g_work.empty()) {
        std::fprintf(stderr, "heelsquad_libfuzzer: cannot make a work folder\n");
        std::exit(1);
    }
    std::atexit(RemoveWork);
    // The target's seeds go into the corpus folder named by HS_FUZZ_SEED_DIR (scripts/fuzz
    // passes the corpus it keeps between runs), so the shipped assets always start it.
    if (const char* dir = std::getenv("HS_FUZZ_SEED_DIR")) {
        const std::vector<std::string> seeds = hs::fuzz::ReadSeeds(HS_SOURCE_DIR, *g_target);
        for (size_t i = 0; i < seeds.size(); ++i) {
            const std::string path = std::string(dir) + "/seed-" + std::to_string(i) + ".json";
            if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fwrite(seeds[i].data(), 1, seeds[i].size(), f);
                std::fclose(f);
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const hs::fuzz::CaseResult r = hs::fuzz::RunCase(*g_target, g_work, input, RoundOf(data, size));
    if (r.finding()) {
        std::fprintf(stderr, "heelsquad_libfuzzer: %s: status %d: %s\n", g_target->name.c_str(),
                     r.code, r.err.c_str());
        std::abort();
    }
    return 0;
}
