// Checking a scene of N sibling objects, as `heelsquad check` does: read, parse (with the
// repeated-key check), build in a scratch world and throw away. The cost must grow linearly
// with N (the fitted complexity reads "N"); it was quadratic in the object list once.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/scene/asset_library.h"

using namespace hs;

static void BM_CheckWideScene(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("heelsquad_wide_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir / "scenes");
    const fs::path file = dir / "scenes" / "wide.json";
    {
        std::ofstream out(file);
        out << "{\"objects\":[";
        for (int64_t i = 0; i < state.range(0); ++i)
            out << (i ? "," : "") << "{\"name\":\"O" << i << "\",\"position\":[1,2,3]}";
        out << "]}";
    }
    for (auto _ : state) CheckAssetFile(file.string(), dir.string());
    state.SetComplexityN(state.range(0));
    fs::remove_all(dir);
}
BENCHMARK(BM_CheckWideScene)
    ->RangeMultiplier(2)
    ->Range(6250, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);
