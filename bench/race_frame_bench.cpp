// Frame cost of a race level's game logic, headless, and the heap allocations a frame makes
// (the "allocs/frame" counter, and how many frames allocate at all). The shipped build's race level
// N is played by the race autopilot from three seconds in, for ten seconds: walking, heels, the
// first gate and slide. "with rivals" runs the whole race; "player only" switches the rivals off,
// so the counter shows what the player's own steering, heels and slide cost.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/autopilot.h"
#include "bench/alloc_counter.h"
#include "engine/engine.h"
#include "engine/scene/asset_library.h"

using namespace hs;

namespace {

constexpr float kDt = 1 / 60.f;

void PlayRaceFrames(benchmark::State& state, bool withRivals) {
    World w;
    w.services.analytics->Initialize();
    w.SetSceneSource(AssetLibrary::Open(HS_ASSETS_DIR));
    w.LoadSceneNow(static_cast<int>(state.range(0)));
    if (!withRivals)
        for (const char* rival : {"Rival1Holder", "Rival2Holder"})
            if (GameObject* go = w.Find(rival)) go->SetActive(false);
    std::unique_ptr<Autopilot> bot;
    for (const AutopilotEntry& entry : AutopilotRegistry())
        if (!bot && entry.matches(w)) bot = entry.make(w);
    if (!bot) {
        state.SkipWithError("no autopilot plays this scene");
        return;
    }
    auto frame = [&] {
        bot->Frame(w);
        w.Step(kDt);
    };
    for (int i = 0; i < 180; ++i) frame();
    long frames = 0, allocatingFrames = 0;
    const long before = bench::AllocationCount();
    for (auto _ : state) {
        const long start = bench::AllocationCount();
        frame();
        allocatingFrames += bench::AllocationCount() != start;
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
    // The frames that allocate at all: those in which objects are switched on (a pickup, a
    // dropped heel) or a contact list first grows; walking and sliding frames allocate nothing.
    state.counters["allocating frames"] = static_cast<double>(allocatingFrames);
}

}  // namespace

static void BM_RaceFrameWithRivals(benchmark::State& state) {
    PlayRaceFrames(state, true);
}
static void BM_RaceFramePlayerOnly(benchmark::State& state) {
    PlayRaceFrames(state, false);
}
// Six hundred frames each, so every run measures the same stretch of the race.
BENCHMARK(BM_RaceFrameWithRivals)->DenseRange(1, 3)->Iterations(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaceFramePlayerOnly)->DenseRange(1, 3)->Iterations(600)->Unit(benchmark::kMicrosecond);
