#pragma once

#include <benchmark/benchmark.h>

// Google Benchmark's own main, for a bench whose main first makes the Qt application it needs.
inline int runBenchmarks(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
