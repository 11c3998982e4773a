// Listing an archive folder the first time and refreshing it as the
// Organiser's timer does, with nothing changed since the last refresh, each
// against reading the folder and asking the status of every entry: 10,000
// and 100,000 object files, a tenth of them locked.

#include "bench_support.h"
#include "foundation/error.h"
#include "model/archive.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Creates the file empty if it is missing, or leaves an existing one as it is, since there is no
// O_TRUNC. Any failure ends the program, so a benchmark never runs on a folder with fewer entries
// than its name states.
void touch(const std::string& path)
{
    int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) {
        perror(path.c_str());
        exit(1);
    }
    close(fd);
}

// Fills root/archive-<count> with "Object i.kavelstrom" files and adds a ".lock" beside every
// tenth one (i = 0, 10, 20, …). For 10,000 that makes 11,000 entries.
std::string make_archive(const std::string& root, int count)
{
    const std::string folder = root + "/archive-" + std::to_string(count);
    std::filesystem::create_directory(folder);
    for (int i = 0; i < count; ++i) {
        const std::string stem = folder + "/Object " + std::to_string(i);
        touch(stem + ".kavelstrom");
        if (i % 10 == 0)
            touch(stem + ".lock");
    }
    return folder;
}

void read_and_stat(benchmark::State& state, const std::string& folder)
{
    // The baseline. Each iteration lists the folder and stats every entry, "." and ".." included,
    // and counts the stats that succeed.
    for (auto _ : state) {
        DIR* dir = opendir(folder.c_str());
        size_t seen = 0;
        while (dirent* entry = readdir(dir)) {
            struct stat status;
            const std::string path = folder + "/" + entry->d_name;
            seen += stat(path.c_str(), &status) == 0;
        }
        closedir(dir);
        // Handing the count to DoNotOptimize keeps the compiler from dropping the stat calls whose
        // results are otherwise unused.
        benchmark::DoNotOptimize(seen);
    }
}

void refresh(benchmark::State& state, const std::string& folder)
{
    // The first refresh runs outside the timed loop, so each iteration times only a refresh that
    // finds nothing changed. On failure the error text is reported and the archive, possibly null,
    // is closed.
    KvArchive* archive = kv_archive_open(folder.c_str());
    if (!archive || !kv_archive_refresh(archive)) {
        state.SkipWithError(kv_error_get());
        kv_archive_close(archive);
        return;
    }
    for (auto _ : state) {
        if (!kv_archive_refresh(archive))
            state.SkipWithError(kv_error_get());
    }
    kv_archive_close(archive);
}

void first_listing(benchmark::State& state, const std::string& folder)
{
    // Each iteration opens, refreshes and closes a fresh archive, so the time includes setting it
    // up and tearing it down.
    for (auto _ : state) {
        KvArchive* archive = kv_archive_open(folder.c_str());
        if (!archive || !kv_archive_refresh(archive))
            state.SkipWithError(kv_error_get());
        kv_archive_close(archive);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    kv::GStr root(g_dir_make_tmp("kvbench-archive-XXXXXX", nullptr));
    if (!root) {
        fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    // Registers three benchmarks per size on the same folder. Their names end in the count, which
    // the ratio loop below rebuilds.
    for (int count : {10000, 100000}) {
        const std::string folder = make_archive(root.get(), count);
        const std::string n = std::to_string(count);
        benchmark::RegisterBenchmark(("BM_ReadAndStat" + n).c_str(), read_and_stat, folder)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_FirstListing" + n).c_str(), first_listing, folder)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_Refresh" + n).c_str(), refresh, folder)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* n : {"10000", "100000"}) {
        const std::string against = std::string("BM_ReadAndStat") + n;
        // A width of 20 fits the longest stripped name, "FirstListing100000" (18 characters).
        reporter.print_ratio((std::string("BM_FirstListing") + n).c_str(), against.c_str(), 20);
        reporter.print_ratio((std::string("BM_Refresh") + n).c_str(), against.c_str(), 20);
    }
    // Runs only after every benchmark is done, since all of them read the folders under root.
    std::filesystem::remove_all(root.get());
    benchmark::Shutdown();
    return 0;
}
