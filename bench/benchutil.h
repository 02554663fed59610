#pragma once

// Small helpers shared by the benchmarks: wall-clock timing, medians and the
// result lines that bench/run relies on.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace zorvo::bench {

template<typename F> double secondsOf(F &&work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

inline void printTimes(const char *what, const std::vector<double> &times)
{
    const auto [lo, hi] = std::minmax_element(times.begin(), times.end());
    std::printf("%-10s median %9.3f ms   min %9.3f ms   max %9.3f ms   (%zu runs)\n", what, median(times) * 1e3,
                *lo * 1e3, *hi * 1e3, times.size());
}

// The last line of every benchmark: its name, the measured ratio and the
// ratio it should stay under.
inline void printResult(const char *name, const char *figure, double value, double target)
{
    std::printf("%s %s=%.2f target=%g\n", name, figure, value, target);
    std::fflush(stdout);
}

} // namespace zorvo::bench
