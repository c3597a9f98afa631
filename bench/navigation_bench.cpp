// Navigation through the engine's own components and system: the bake of a three-platform
// race level (three 300-unit platforms, 8 units apart in height) from its colliders, and a
// hundred agents finding and walking paths round the pillars of an arena.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/physics/physics.h"

using namespace hs;

namespace {

constexpr float kDt = 1 / 60.f;

GameObject* Platform(World& w, Vector3 center, Vector3 size) {
    GameObject* go = w.CreateGameObject("Platform");
    go->transform().SetPosition(center);
    go->AddComponent<BoxCollider>()->size = size;
    go->AddComponent<NavigationStatic>();
    return go;
}

// The bake tuned to the grid of the plain Recast comparison: agent 2 units tall (10 cells of
// 0.2), climbing 0.8 (4 cells), kept 2 cells from the edges.
void TuneBake(World& w, float cellSize) {
    auto* s = w.CreateGameObject("NavSettings")->AddComponent<NavMeshBuildSettings>();
    s->cellSize = cellSize;
    s->cellHeight = 0.2f;
    s->agentHeight = 2;
    s->agentMaxClimb = 0.8f;
    s->agentRadius = 2 * cellSize;
}

}  // namespace

// Every iteration is a cold bake: nothing of an earlier bake is reused.
static void BM_NavBake_ThreePlatformRaceLevel(benchmark::State& state) {
    const float cellSize = static_cast<float>(state.range(0)) / 10;
    World w;
    TuneBake(w, cellSize);
    // Tops at 0, -8 and -16, as the course steps down from slide to slide.
    Platform(w, {0, -0.5f, -100}, {300, 1, 100});
    Platform(w, {0, -8.5f, 5}, {300, 1, 90});
    Platform(w, {0, -16.5f, 105}, {300, 1, 90});
    NavigationSystem* nav = w.system<NavigationSystem>();
    for (auto _ : state) nav->Rebake();
    if (!nav->hasMesh()) state.SkipWithError("nothing baked");
}
BENCHMARK(BM_NavBake_ThreePlatformRaceLevel)
    ->Arg(5)
    ->Arg(3)
    ->ArgName("cellSize_x10")
    ->Unit(benchmark::kMillisecond);

namespace {

// An arena of 120 x 120 units with 48 pillars, and 100 agents spread over it.
struct AgentArena {
    World w;
    std::mt19937 rng{7};
    std::uniform_real_distribution<float> u{-55, 55};
    std::vector<NavMeshAgent*> agents;

    AgentArena() {
        Platform(w, {0, -0.5f, 0}, {120, 1, 120});
        for (int i = 0; i < 48; ++i) {
            GameObject* pillar = w.CreateGameObject("Pillar");
            pillar->transform().SetPosition({-52.5f + 15 * (i % 8), 2, -52.5f + 15 * (i / 8)});
            pillar->AddComponent<BoxCollider>()->size = {4, 4, 4};
            pillar->AddComponent<NavigationStatic>();
        }
        auto* s = w.CreateGameObject("NavSettings")->AddComponent<NavMeshBuildSettings>();
        s->cellSize = 0.3f;
        s->cellHeight = 0.2f;
        w.system<NavigationSystem>()->Rebake();
        for (int i = 0; i < 100; ++i) {
            GameObject* go = w.CreateGameObject("Agent");
            go->transform().SetPosition({u(rng), 0, u(rng)});
            auto* a = go->AddComponent<NavMeshAgent>();
            a->speed = 5;
            a->acceleration = 20;
            agents.push_back(a);
        }
        for (NavMeshAgent* a : agents) a->SetDestination(Somewhere());
        for (int i = 0; i < 30; ++i) w.Step(kDt);
    }
    Vector3 Somewhere() { return {u(rng), 0, u(rng)}; }
};

}  // namespace

// A frame in which all hundred agents are given a new destination (a path each) and then
// walk one step.
static void BM_NavAgents_100AllReplanInOneFrame(benchmark::State& state) {
    AgentArena arena;
    long planned = 0;
    for (auto _ : state) {
        for (NavMeshAgent* a : arena.agents) planned += a->SetDestination(arena.Somewhere());
        arena.w.Step(kDt);
    }
    if (planned == 0) state.SkipWithError("no path found");
}
BENCHMARK(BM_NavAgents_100AllReplanInOneFrame)->Unit(benchmark::kMicrosecond);

// Steady frames: the hundred agents walk their paths; one that arrives gets a new one.
static void BM_NavAgents_100Walking(benchmark::State& state) {
    AgentArena arena;
    for (auto _ : state) {
        for (NavMeshAgent* a : arena.agents)
            if (!a->hasPath()) a->SetDestination(arena.Somewhere());
        arena.w.Step(kDt);
    }
}
BENCHMARK(BM_NavAgents_100Walking)->Unit(benchmark::kMicrosecond);
