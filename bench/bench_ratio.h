#pragma once

// What every benchmark program shares: a console reporter that keeps each
// benchmark's real time per iteration, so that main can print the ratios
// against the baselines measured in the same run.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kvbench {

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
