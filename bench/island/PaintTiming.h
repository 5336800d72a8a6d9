#pragma once

#include <time.h>

#include <algorithm>
#include <vector>

namespace glimmet::bench {

// The main thread's own CPU time in milliseconds, which a busy machine's other work does not inflate.
inline double threadMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The sample below which `percent` of the samples lie.
inline double percentile(std::vector<double> samples, int percent) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, samples.size() * percent / 100)];
}

}  // namespace glimmet::bench
