// The main of every benchmark program without one of its own: the back ends, then the benchmarks.
#include <benchmark/benchmark.h>

#include "bench/harness/BenchBackends.h"

int main(int argc, char** argv) {
    lianzi::bench::installBackends();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
