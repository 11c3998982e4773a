#pragma once

// What the benchmarks share: English texts, photograph-like pixels, JPEG
// data and images, and the reporter that keeps each benchmark's time for the
// ratios printed at the end.

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/langstr.h"
#include "foundation/platform.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace kvbench {

// A text in British English.
inline KvLangstr* text(const char* english)
{
    KvLangstr* langstr = nullptr;
    kv_langstr_set_translation(&langstr, "en-uk", english);
    return langstr;
}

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

// The same as a JPEG.
inline std::string photograph_jpeg(int width, int height, int seed)
{
    const std::vector<guint32> pixels = photograph_pixels(width, height, seed);
    gsize length = 0;
    kv::GPtr<guint8> data(kv_jpeg_compress_to_memory(pixels.data(), width, height, 92, &length));
    return std::string(reinterpret_cast<const char*>(data.get()), length);
}

// An image of an object file: the JPEG in an anonymous file, as the
// object-file reader leaves it.
inline KvImage* image_of(const std::string& jpeg, int width, int height)
{
    FILE* file = kv_platform_create_temp_file();
    if (!file || fwrite(jpeg.data(), 1, jpeg.size(), file) != jpeg.size()) {
        fprintf(stderr, "cannot write a photograph: %s\n", kv_error_get());
        exit(1);
    }
    rewind(file);
    return kv_image_new(file, guint32(jpeg.size()), width, height);
}

// Keeps each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark, else its run.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times[name] = run.GetAdjustedRealTime();
        }
        for (const auto& [name, median] : medians)
            times[name] = median;
    }

    // Prints "what / against ratio" for two benchmarks that ran, without
    // their "BM_".
    void print_ratio(const char* what, const char* against, int width = 16) const
    {
        if (times.count(what) && times.count(against))
            printf("%-*s / %-16s %.2f\n", width, what + 3, against + 3, times.at(what) / times.at(against));
    }

    std::map<std::string, double> times;
    std::map<std::string, double> medians;
};

}  // namespace kvbench
