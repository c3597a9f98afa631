// Loading a shipped race level in a running game (a level change): read the scene file, build
// its objects, wake them, and have the navigation mesh ready for the racers. "stored mesh" is
// the shipped case; "baking" loads the same file from a folder without its stored mesh, as a
// level fresh from an editor does.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/navigation/navigation.h"
#include "engine/scene/asset_library.h"

using namespace hs;

namespace {

namespace fs = std::filesystem;

void LoadLevel(benchmark::State& state, std::shared_ptr<SceneSource> build, int index) {
    World w;
    w.services.analytics->Initialize();
    w.SetSceneSource(std::move(build));
    w.LoadSceneNow(index);  // templates are read once per game; later loads reuse them
    for (auto _ : state) w.LoadSceneNow(index);
    if (!w.system<NavigationSystem>()->hasMesh()) state.SkipWithError("no navigation mesh");
}

}  // namespace

static void BM_LoadRaceLevel_StoredMesh(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    LoadLevel(state, AssetLibrary::Open(HS_ASSETS_DIR), level);
}
BENCHMARK(BM_LoadRaceLevel_StoredMesh)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

static void BM_LoadRaceLevel_Baking(benchmark::State& state) {
    const std::string name = "race_" + std::to_string(state.range(0)) + ".json";
    const fs::path dir = fs::temp_directory_path() / ("hs_bench_bake_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::copy_file(fs::path(HS_ASSETS_DIR) / "scenes" / name, dir / name,
                  fs::copy_options::overwrite_existing);
    LoadLevel(state, AssetLibrary::SingleScene(HS_ASSETS_DIR, (dir / name).string()), 0);
    fs::remove_all(dir);
}
BENCHMARK(BM_LoadRaceLevel_Baking)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);
