// The window's 3D view alone: one frame of the renderer (every renderer of the scene drawn
// through the main camera at 1280x720, then glFinish so the GPU's or the software rasteriser's
// work is counted) and the heap allocations it makes. Needs a display (under Xvfb: Mesa's
// software rasteriser); without one the benchmark is skipped. The scene is a moment of the
// autopilot's play: race level 1 in the middle of its first platform, and the squad shooter's
// first arena with its soldiers about.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/autopilot.h"
#include "bench/alloc_counter.h"
#include "desktop/render/gl.h"
#include "desktop/render/scene_renderer.h"
#include "desktop/window.h"
#include "engine/engine.h"
#include "engine/scene/asset_library.h"

using namespace hs;

namespace {

constexpr float kDt = 1 / 60.f;
constexpr int kWidth = 1280, kHeight = 720;

void DrawFrames(benchmark::State& state, const char* build, int scene, int warmFrames) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    desktop::Window window;
    desktop::WindowOptions options;
    options.vsync = false;
    std::string why;
    if (!window.Open(options, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    desktop::SceneRenderer renderer;
    if (!renderer.Init(&why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    World w;
    w.services.analytics->Initialize();
    w.SetSceneSource(AssetLibrary::Open(HS_ASSETS_DIR, build));
    w.LoadSceneNow(scene);
    std::unique_ptr<Autopilot> bot;
    for (const AutopilotEntry& entry : AutopilotRegistry())
        if (!bot && entry.matches(w)) bot = entry.make(w);
    for (int i = 0; i < warmFrames; ++i) {
        if (bot) bot->Frame(w);
        w.Step(kDt);
    }
    renderer.Render(w, kWidth, kHeight);  // the first frame fills the renderer's lists
    glFinish();
    const long before = bench::AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        renderer.Render(w, kWidth, kHeight);
        glFinish();
        ++frames;
    }
    state.counters["allocs/frame"] =
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(frames);
}

}  // namespace

static void BM_RenderRaceLevel1(benchmark::State& state) {
    DrawFrames(state, "build.json", 1, 240);
}
BENCHMARK(BM_RenderRaceLevel1)->Unit(benchmark::kMillisecond);

static void BM_RenderShooterArena(benchmark::State& state) {
    DrawFrames(state, "shooter.json", 0, 600);
}
BENCHMARK(BM_RenderShooterArena)->Unit(benchmark::kMillisecond);
