// Frame cost of the world loop itself: many objects with an empty Update, and
// many routines waiting on game time.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "tests/support/test_component.h"

using namespace hs;

namespace {
struct EmptyUpdate : Component {
    void Update() override {}
};
struct Waiter : Component {
    // The routine never finishes. With steps of 1/60, a wait of 1000 lasts about 60000 steps, so
    // hardly any timed step resumes a routine.
    Routine WaitForever() {
        while (true) co_await Wait(1000.0f);
    }
    void Start() override { StartRoutine(WaitForever()); }
};
}  // namespace

HS_TEST_COMPONENT_NAMED(EmptyUpdate, "BenchEmptyUpdate") {}
HS_TEST_COMPONENT_NAMED(Waiter, "BenchWaiter") {}

static void BM_WorldStep_1000EmptyUpdates(benchmark::State& state) {
    World w;
    for (int i = 0; i < 1000; ++i) w.CreateGameObject("o")->AddComponent<EmptyUpdate>();
    // This step runs before the timed loop, so work done only on a world's first step stays out of
    // the figures.
    w.Step(1 / 60.f);
    for (auto _ : state) w.Step(1 / 60.f);
}
BENCHMARK(BM_WorldStep_1000EmptyUpdates)->Unit(benchmark::kMicrosecond);

static void BM_WorldStep_1000RoutinesWaitingOnGameTime(benchmark::State& state) {
    World w;
    for (int i = 0; i < 1000; ++i) w.CreateGameObject("o")->AddComponent<Waiter>();
    // Again one untimed step first; the timed ones then show what it costs to keep 1000 routines
    // waiting.
    w.Step(1 / 60.f);
    for (auto _ : state) w.Step(1 / 60.f);
}
BENCHMARK(BM_WorldStep_1000RoutinesWaitingOnGameTime)->Unit(benchmark::kMicrosecond);
