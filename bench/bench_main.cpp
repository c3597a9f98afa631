// The benchmarks' main: every product type is registered before the first benchmark runs;
// bench-only components have registered themselves already.
#include <benchmark/benchmark.h>

#include "app/register_app.h"
#include "cli/register_cli.h"

int main(int argc, char** argv) {
    hs::RegisterRunnerTypes();
    hs::RegisterGameTypes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
