// Listing a workspace: the summaries of 1,000 object files of about 630 KB
// (one photograph, a text sheet and twelve reports each), against opening
// each file, reading its first 4 KB and closing it.

#include "bench_support.h"
#include "foundation/error.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// All of these files are byte copies of the first one written in main.
constexpr int file_count = 1000;
std::vector<std::string> paths;

// Builds a block of `rows` rows, each with the header "Row n" and one text field holding the same
// sentence.
KvTextSheetBlock* block(int rows)
{
    KvTextSheetBlock* block = kv_text_sheet_block_new(nullptr);
    for (int r = 0; r < rows; ++r) {
        kv::GStr label(g_strdup_printf("Row %d", r));
        KvLangstr* header = kvbench::text(label.get());
        KvTextSheetRow* row = kv_text_sheet_row_new(header);
        kv_langstr_free(header);
        KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
        field->value = kvbench::text("A line of typed text about the object's condition.");
        kv_text_sheet_row_add_field(row, field);
        kv_text_sheet_block_add_row(block, row);
    }
    return block;
}

// Builds one object file holding a 640 x 480 photograph and a 12-row basic data block. It also has
// a legacy report type with one view on that photograph, plus twelve reports dated 2010 to 2021,
// each with a 20-row text sheet and an appearance of the view.
KvObjectFile* object_file(const std::string& photograph)
{
    KvObjectFile* f = kv_object_file_new();
    kv_object_file_set_id(f, "Inv 1923:44");
    kv_object_file_add_image(f, kvbench::image_of(photograph, 640, 480));
    kv_text_sheet_segment_add_block(f->basic_data_segment, block(12));
    KvReportType* type = kv_report_type_new_legacy();
    type->ongoing = 1;
    kv_object_file_add_report_type(f, type);
    KvView* view = kv_view_new();
    view->image = kv_object_file_get_image(f, 0);
    kv_report_type_add_view(type, view);
    for (int r = 0; r < 12; ++r) {
        KvReport* report = kv_report_new();
        report->date = {2010 + r, 3, 15};
        report->description = kvbench::text("Yearly condition check");
        kv_report_set_signature(report, "A. Conservator");
        KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
        kv_text_sheet_segment_add_block(segment, block(20));
        kv_text_sheet_add_segment(report->text_sheet, segment);
        kv_report_add_view_appearance(report, kv_view_appearance_new(view));
        kv_report_type_add_report(type, report);
    }
    return f;
}

// This is the baseline. It opens each file, reads up to 4 KB, and closes it, aborting if the open
// fails or the read returns nothing.
void BM_ReadHeads(benchmark::State& state)
{
    std::vector<char> head(4096);
    for (auto _ : state) {
        for (const std::string& path : paths) {
            int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || read(fd, head.data(), head.size()) <= 0)
                abort();
            close(fd);
        }
    }
}

// Reads and frees the summary of each file. On the first failure it reports kv_error_get and ends
// the benchmark.
void BM_ReadSummaries(benchmark::State& state)
{
    for (auto _ : state) {
        for (const std::string& path : paths) {
            KvObjectFileSummary* summary = kv_object_file_io_read_summary(path.c_str());
            if (!summary) {
                state.SkipWithError(kv_error_get());
                return;
            }
            kv_object_file_summary_destroy(summary);
        }
    }
}

// No MinTime is set because one iteration already covers all 1,000 files.
BENCHMARK(BM_ReadHeads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadSummaries)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The folder gets a unique name, and main removes it with everything in it before exiting.
    kv::GStr folder(g_dir_make_tmp("kvbench-listing-XXXXXX", nullptr));
    const std::string first = std::string(folder.get()) + "/Object 0.kavelstrom";
    {
        // Only the first file is built and written, and the rest are copied from it. Writing
        // therefore happens once, and every file has the same size.
        KvObjectFile* f = object_file(kvbench::photograph_jpeg(640, 480, 1));
        if (!kv_object_file_io_write(f, first.c_str())) {
            fprintf(stderr, "cannot write the object file: %s\n", kv_error_get());
            return 1;
        }
        kv_object_file_destroy(f);
    }
    paths.push_back(first);
    for (int i = 1; i < file_count; ++i) {
        paths.push_back(std::string(folder.get()) + "/Object " + std::to_string(i) + ".kavelstrom");
        std::filesystem::copy_file(first, paths.back());
    }
    // The size is read from the first file, which holds for all of them since they are copies.
    printf("%d object files of %ju bytes\n", file_count, std::uintmax_t(std::filesystem::file_size(first)));
    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("BM_ReadSummaries", "BM_ReadHeads");
    std::filesystem::remove_all(folder.get());
    benchmark::Shutdown();
    return 0;
}
