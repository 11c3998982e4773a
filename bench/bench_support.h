#pragma once

// What the benchmark programs share: photograph-like pixels, and a console
// reporter that keeps each benchmark's real time per iteration, so that
// main can print the ratios against the baselines measured in the same run.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kvbench {

// Opaque pixels of smooth colour with grain, which compress about as badly
// as a real photograph.
inline std::vector<guint32> photograph_pixels(int width, int height, int seed)
{
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-40, 40);
    std::vector<guint32> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            auto channel = [&](int base) { return guint32(std::clamp(base + grain(random), 0, 255)); };
            pixels[size_t(y) * width + x] =
                0xFF000000 | channel(x * 255 / width) << 16 | channel(y * 255 / height) << 8 | channel(128);
        }
    }
    return pixels;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
    }

    // Prints "what / against ratio" when both ran; the names lose "BM_".
    void print_ratio(const char* what, const char* against)
    {
        if (times.count(what) && times.count(against))
            printf("%-16s / %-16s %.2f\n", what + 3, against + 3, times[what] / times[against]);
    }

    std::map<std::string, double> times;
};

}  // namespace kvbench
