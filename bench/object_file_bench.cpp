// Opening and saving a large object file, each against a plain copy of the
// same file in the same folder and against reading it whole: 20
// photographs of several MB, one report type of 20 views with 5,000 marks
// drawn over 50 reports and carried forward, so the reports hold about
// 127,000 mark appearances; with "--photographs", one report and no marks.

#include "bench_support.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/object_file_io.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <glib.h>
#include <malloc.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The 20 images repeat 5 distinct photographs: image i uses photograph i % 5, so each JPEG is made
// once.
constexpr int image_count = 20;
constexpr int distinct_images = 5;
constexpr int image_width = 3264;
constexpr int image_height = 2448;
// "--photographs" leaves one report without marks: a file that is
// almost all photographs.
int report_count = 50;
// Each mark and each close-up takes one item ID, so the default file uses 5,050 IDs.
int marks_per_report = 100;  // 5,000 marks in all

// Both are set in main before any benchmark runs. Every benchmark reads source_path or writes into
// folder.
std::string folder;
std::string source_path;

std::string photograph(int seed)
{
    return kvbench::photograph_jpeg(image_width, image_height, seed);
}

using kvbench::text;

// Each row has the header "Row r" and one text field. The header is freed right after
// kv_text_sheet_row_new, while the field's value is handed to the field and not freed here.
KvTextSheetBlock* block(int rows)
{
    KvTextSheetBlock* block = kv_text_sheet_block_new(nullptr);
    for (int r = 0; r < rows; ++r) {
        kv::GStr label(g_strdup_printf("Row %d", r));
        KvLangstr* header = text(label.get());
        KvTextSheetRow* row = kv_text_sheet_row_new(header);
        kv_langstr_free(header);
        KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
        field->value = text("A line of typed text about the object's condition.");
        kv_text_sheet_row_add_field(row, field);
        kv_text_sheet_block_add_row(block, row);
    }
    return block;
}

// The mark appearance a mark gets in the report where it is drawn.
KvMarkAppearance* appearance_of(KvMark* mark, int n)
{
    // x wraps over 100–1099 and y over 80–779 as n grows. The line's points bend quadratically:
    // the last point, p = 7, lies at x + 22.75, y + 73.5.
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
    appearance->color = 0xFF0000;
    appearance->id_placed = 1;
    appearance->x = 100 + n % 1000;
    appearance->y = 80 + n % 700;
    appearance->description = text("Crack along the rim");
    KvFigure* figure = kv_figure_new();
    figure->kind = KV_FIGURE_KIND_LINE;
    for (int p = 0; p < 8; ++p)
        kv_figure_add_point(figure, kv_point_new(appearance->x + 3.25 * p, appearance->y + 1.5 * p * p));
    kv_mark_appearance_add_figure(appearance, figure);
    KvRemarktag* tag = kv_remarktag_new();
    for (const char* code : {"C1", "D4"}) {
        KvRemarktagCode* c = kv_remarktag_code_new();
        c->code = g_strdup(code);
        kv_remarktag_add_code(tag, c);
    }
    kv_mark_appearance_add_remarktag(appearance, tag);
    // Every fifth mark also gets a text tag, so the file has texttags as well as remark tags to
    // store.
    if (n % 5 == 0) {
        KvTexttag* note = kv_texttag_new();
        note->text = g_strdup("see close-up");
        kv_mark_appearance_add_texttag(appearance, note);
    }
    return appearance;
}

KvObjectFile* large_object_file()
{
    KvObjectFile* f = kv_object_file_new();
    kv_object_file_set_id(f, "Inv 1923:44");
    std::vector<std::string> photographs;
    for (int i = 0; i < distinct_images; ++i)
        photographs.push_back(photograph(i));
    for (int i = 0; i < image_count; ++i)
        kv_object_file_add_image(f, kvbench::image_of(photographs[i % distinct_images], image_width, image_height));
    // Thirty remark codes, C0 to C29. Each report copies this list at the end of its loop.
    for (int i = 0; i < 30; ++i) {
        KvRemark* remark = kv_remark_new();
        remark->code = g_strdup_printf("C%d", i);
        remark->description = text("A kind of damage");
        kv_remark_list_add_remark_sorted(f->remarks, remark);
    }
    kv_text_sheet_segment_add_block(f->basic_data_segment, block(12));

    KvReportType* type = kv_report_type_new_legacy();
    type->ongoing = 1;
    kv_object_file_add_report_type(f, type);
    std::vector<KvView*> views;
    // One view per image, each pointing at the image already held by the object file.
    for (int i = 0; i < image_count; ++i) {
        KvView* view = kv_view_new();
        view->image = kv_object_file_get_image(f, i);
        view->frame_size = 40;
        kv_report_type_add_view(type, view);
        views.push_back(view);
    }
    KvReport* previous = nullptr;
    int item_id = 0;
    for (int r = 0; r < report_count; ++r) {
        KvReport* report = kv_report_new();
        // Month and year come from r: r = 13 gives {2001, 2, 15}, and r = 49 gives {2004, 2, 15}.
        report->date = {2000 + r / 12, 1 + r % 12, 15};
        report->description = text("Yearly condition check");
        kv_report_set_signature(report, "A. Conservator");
        // The first report gets its own text sheet and a fresh view appearance for every view.
        // Later reports copy the previous report's sheet and view appearances, so report r holds
        // 100 × (r + 1) mark appearances, 127,500 over the 50 reports.
        if (!previous) {
            KvTextSheetSegment* segment = kv_text_sheet_segment_new(nullptr);
            kv_text_sheet_segment_add_block(segment, block(20));
            kv_text_sheet_add_segment(report->text_sheet, segment);
            for (KvView* view : views)
                kv_report_add_view_appearance(report, kv_view_appearance_new(view));
        } else {
            kv_text_sheet_copy_segments(report->text_sheet, previous->text_sheet);
            kv_report_copy_view_appearances(report, previous);
        }
        for (int m = 0; m < marks_per_report; ++m) {
            // Views are chosen round-robin by item_id before it is incremented. Because each
            // close-up also takes an ID, report 0's marks 1–100 start at view 0, while report 1
            // starts at item_id 101, at view 1.
            KvView* view = views[size_t(item_id) % views.size()];
            KvMark* mark = kv_mark_new();
            mark->item_id = ++item_id;
            kv_view_add_mark(view, mark);
            // The appearance goes into this report's view appearance for the mark's view, found by
            // looking the view up.
            kv_view_appearance_add_mark_appearance(kv_report_get_view_appearance_for_view(report, view),
                                                   appearance_of(mark, item_id));
        }
        KvCloseup* closeup = kv_closeup_new();
        closeup->item_id = ++item_id;
        closeup->width = 400;
        closeup->height = 300;
        // One close-up per report, placed on view appearance r % 20.
        kv_view_appearance_add_closeup(kv_report_get_view_appearance(report, r % image_count), closeup);
        kv_remark_list_copy_remarks(report->remarks, f->remarks);
        kv_report_type_add_report(type, report);
        previous = report;
    }
    // Recording the highest ID used lets the reader and later edits continue numbering without
    // reusing an ID.
    f->last_item_id = item_id;
    return f;
}

// The baseline: the same bytes read and written again, as a copy program
// would, optionally flushed to the disk as a safe save is.
void copy_file(const std::string& from, const std::string& to, bool sync)
{
    // Copies in 128 KiB chunks. A short write aborts the program, so a partial copy is never timed
    // as a full one.
    int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::vector<char> buffer(128 * 1024);
    for (ssize_t n; (n = read(in, buffer.data(), buffer.size())) > 0;) {
        if (write(out, buffer.data(), size_t(n)) != n)
            abort();
    }
    // With sync, the time includes flushing the copy to the disk, which is the fair baseline for a
    // save that flushes.
    if (sync)
        fsync(out);
    close(in);
    close(out);
}

void BM_Copy(benchmark::State& state)
{
    // The copy goes into the same folder as the source, so both files are on the same file system.
    const std::string target = folder + "/copy.kavelstrom";
    for (auto _ : state)
        copy_file(source_path, target, false);
}

// Reading the whole file and throwing it away, as cat into /dev/null.
void BM_Cat(benchmark::State& state)
{
    std::vector<char> buffer(128 * 1024);
    for (auto _ : state) {
        int in = open(source_path.c_str(), O_RDONLY | O_CLOEXEC);
        // The loop ends at end of file or on a read error. The bytes are only read, never used.
        while (read(in, buffer.data(), buffer.size()) > 0) {
        }
        close(in);
    }
}

void BM_CopyAndSync(benchmark::State& state)
{
    const std::string target = folder + "/copy.kavelstrom";
    for (auto _ : state)
        copy_file(source_path, target, true);
}

// Each open runs in a child process, as in the Editor, which opens one file
// in a fresh process. With `prefaulted` the child's heap is touched before
// the clock starts: on machines where first touching memory is slow (some
// virtual machines take tens of microseconds per page), that cost would
// otherwise hide what the reader itself takes.
void open_in_child(benchmark::State& state, bool prefaulted)
{
    // Only the reader's time, measured in the child with g_get_monotonic_time in microseconds, is
    // reported through SetIterationTime. fork, the prefaulting and the child's exit stay outside
    // the measurement.
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0)
            abort();
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            if (prefaulted) {
                // In blocks small enough to come from the heap, which then
                // keeps them.
                mallopt(M_TRIM_THRESHOLD, INT_MAX);
                // 64 KiB blocks stay below glibc's default mmap threshold, so they come from the
                // heap. 8192 blocks touched once per 4096-byte page prefault 512 MiB.
                constexpr size_t block_size = 64 * 1024;
                std::vector<char*> blocks;
                for (int i = 0; i < 8192; ++i) {
                    blocks.push_back(static_cast<char*>(malloc(block_size)));
                    for (size_t b = 0; b < block_size; b += 4096)
                        blocks.back()[b] = 1;
                }
                for (char* block : blocks)
                    free(block);
            }
            const gint64 start = g_get_monotonic_time();
            KvObjectFile* object_file = kv_object_file_io_read(source_path.c_str());
            // A failed read sends -1, which the parent turns into a skipped benchmark.
            double seconds = object_file ? (g_get_monotonic_time() - start) / 1e6 : -1;
            if (write(channel[1], &seconds, sizeof seconds) != sizeof seconds)
                _exit(1);
            _exit(0);
        }
        close(channel[1]);
        double seconds = -1;
        if (read(channel[0], &seconds, sizeof seconds) != sizeof seconds)
            seconds = -1;
        close(channel[0]);
        waitpid(child, nullptr, 0);
        // Stops the benchmark at the first failed open, rather than timing later iterations.
        if (seconds < 0) {
            state.SkipWithError("the object file could not be read");
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void BM_Open(benchmark::State& state)
{
    open_in_child(state, false);
}

void BM_OpenPrefaulted(benchmark::State& state)
{
    open_in_child(state, true);
}

void BM_Save(benchmark::State& state)
{
    // Reads once, outside the loop, so each iteration times only writing the same in-memory file
    // over saved.kavelstrom.
    KvObjectFile* object_file = kv_object_file_io_read(source_path.c_str());
    const std::string target = folder + "/saved.kavelstrom";
    for (auto _ : state) {
        if (!kv_object_file_io_write(object_file, target.c_str())) {
            state.SkipWithError(kv_error_get());
            break;
        }
    }
    kv_object_file_destroy(object_file);
}

// What a folder listing reads of the file.
void BM_Summary(benchmark::State& state)
{
    for (auto _ : state) {
        // The summary is the part of the file a folder listing needs. A failure ends the benchmark
        // with the reader's error text.
        KvObjectFileSummary* summary = kv_object_file_io_read_summary(source_path.c_str());
        if (!summary) {
            state.SkipWithError(kv_error_get());
            return;
        }
        kv_object_file_summary_destroy(summary);
    }
}

BENCHMARK(BM_Copy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Cat)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CopyAndSync)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
// Both open benchmarks use manual time, because only the child knows how long its read took.
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_OpenPrefaulted)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // benchmark::Initialize has already removed its own flags, so "--photographs" must come first
    // among the remaining arguments.
    if (argc > 1 && strcmp(argv[1], "--photographs") == 0) {
        report_count = 1;
        marks_per_report = 0;
    }
    // The template's X's are replaced to make a new folder. The string is copied into folder and
    // freed.
    char* made = g_dir_make_tmp("kv-bench-XXXXXX", nullptr);
    folder = made;
    g_free(made);
    source_path = folder + "/large.kavelstrom";

    // Made in a child, so that this process's heap stays fresh.
    const pid_t child = fork();
    if (child == 0) {
        KvObjectFile* object_file = large_object_file();
        if (!kv_object_file_io_write(object_file, source_path.c_str())) {
            fprintf(stderr, "%s\n", kv_error_get());
            _exit(1);
        }
        _exit(0);
    }
    // A nonzero status means the child failed to write the file or did not exit normally. No
    // benchmark runs then.
    int status_code = 1;
    waitpid(child, &status_code, 0);
    if (status_code != 0)
        return 1;
    struct stat status;
    stat(source_path.c_str(), &status);
    // The file's size, so the times can be read against the number of bytes.
    printf("Object file: %.1f MB\n", status.st_size / 1e6);

    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio prints only if both benchmarks ran without error.
    reporter.print_ratio("BM_Open", "BM_Copy");
    reporter.print_ratio("BM_OpenPrefaulted", "BM_Copy");
    reporter.print_ratio("BM_Open", "BM_Cat");
    reporter.print_ratio("BM_Save", "BM_Copy");
    reporter.print_ratio("BM_Save", "BM_CopyAndSync");
    reporter.print_ratio("BM_Summary", "BM_Copy");

    // Removes the source file, the copy and the saved file together.
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
