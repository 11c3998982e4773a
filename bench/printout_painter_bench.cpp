// Printing a report of 10 views with 500 marks to PDF as the printing
// window does (transformer, built-in stylesheet, painter, view renderer),
// against the JPEG encoding of the same view rasters alone. The rasters of
// the baseline are made by kv_gfx_view_create_image with the boxes and the
// resolution the painter asked for in a first print. Each view has its own
// photograph-sized JPEG, decoded while its page is painted. The ratio's goal
// is 1.5 at most.

#include "bench_support.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gui_hooks.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/langstr.h"
#include "foundation/printout_paper.h"
#include "foundation/remark_list.h"
#include "foundation/resources.h"
#include "foundation/settings.h"
#include "gfx/gfx_view_raster.h"
#include "model/codeset.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "printout/printout_painter.h"
#include "printout/printout_painter_fonts.h"
#include "printout/printout_transformer.h"

#include <benchmark/benchmark.h>
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

// The PDF output's view images are asked for at resolution, 300 dpi.
constexpr int view_count = 10;
constexpr int mark_count = 500;
constexpr int photo_width = 3264;
constexpr int photo_height = 2448;
constexpr int resolution = 300;
constexpr int jpeg_quality = 95;  // the painter's for PDF output

std::string folder;

using kvbench::text;

// A photograph of the object file.
KvImage* photograph(int seed)
{
    return kvbench::image_of(kvbench::photograph_jpeg(photo_width, photo_height, seed), photo_width, photo_height);
}

// Eight codes, shared by the report's remarks, the codeset and the marks' remark tags.
constexpr const char* codes[] = {"C1", "C2", "C3", "D1", "D2", "D4", "S1", "S2"};

// Mark n about (x, y): a crack, a rectangle, an ellipse or a hatched area,
// its ID label beside it, one or two remark codes, every third one with a
// comment.
KvMarkAppearance* mark_at(KvMark* mark, int n, double x, double y)
{
    static constexpr guint32 palette[] = {0xFF0000, 0x0000FF, 0x00A000, 0xFF8000, 0x800080};
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
    appearance->color = palette[n % 5];
    appearance->id_placed = 1;
    appearance->x = x - 40;
    appearance->y = y - 50;
    if (n % 3 == 0)
        appearance->description = text("Crack along the rim, opened since the last report");
    KvFigure* figure = kv_figure_new();
    switch (n % 4) {
    case 0:
        figure->kind = KV_FIGURE_KIND_LINE;
        for (int p = 0; p < 8; ++p)
            kv_figure_add_point(figure, kv_point_new(x + 25.0 * p, y + 15.0 * (p % 3)));
        break;
    case 1:
        figure->kind = KV_FIGURE_KIND_RECTANGLE;
        kv_figure_add_point(figure, kv_point_new(x, y));
        kv_figure_add_point(figure, kv_point_new(x + 160, y + 110));
        break;
    case 2:
        figure->kind = KV_FIGURE_KIND_ELLIPSE;
        kv_figure_add_point(figure, kv_point_new(x, y));
        kv_figure_add_point(figure, kv_point_new(x + 140, y + 90));
        break;
    default:
        figure->kind = KV_FIGURE_KIND_POLYGON;
        figure->closed = 1;
        figure->pattern_number = 1 + n % 11;
        figure->pattern_level = n % 3;
        for (auto [dx, dy] : {std::pair{0, 0}, {120, 15}, {150, 100}, {40, 130}, {-10, 60}})
            kv_figure_add_point(figure, kv_point_new(x + dx, y + dy));
        break;
    }
    kv_mark_appearance_add_figure(appearance, figure);
    KvRemarktag* tag = kv_remarktag_new();
    tag->x = x + 170;
    tag->y = y + 40;
    // One code when n is even, two when it is odd. The second code is three places further on,
    // modulo 8.
    for (int c = 0; c <= n % 2; ++c) {
        KvRemarktagCode* code = kv_remarktag_code_new();
        code->code = g_strdup(codes[(n + 3 * c) % std::size(codes)]);
        kv_remarktag_add_code(tag, code);
    }
    kv_mark_appearance_add_remarktag(appearance, tag);
    return appearance;
}

// One locked report of 10 views, each its own photograph with bands, the
// marks spread over them, a codeset describing the codes and a short text
// sheet.
struct Report {
    KvObjectFile* file = kv_object_file_new();
    KvReportType* type = nullptr;
    KvReport* report = kv_report_new();
    KvSettings* settings = kv_settings_new("/nonexistent");

    Report()
    {
        file->mark_id_style = KV_MARK_ID_STYLE_M;
        KvCodeset* codeset = kv_codeset_new();
        for (const char* code : codes) {
            KvRemark* remark = kv_remark_new();
            remark->code = g_strdup(code);
            remark->description = text("Loss of the paint layer");
            // A clone goes to the report and the original to the codeset, so the two lists never
            // share a remark.
            kv_remark_list_add_remark_sorted(report->remarks, kv_remark_clone(remark));
            kv_remark_list_add_remark_sorted(codeset->remarks, remark);
        }
        kv_object_file_add_codeset(file, codeset);
        KvLangstr* name = text("Condition report");
        type = kv_report_type_new(name);
        kv_langstr_free(name);
        kv_object_file_add_report_type(file, type);
        kv_report_type_add_report(type, report);

        // A fixed seed places the marks the same way on every run. x falls in 300–3264 and y in
        // 300–2448.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> across(300, photo_width);
        std::uniform_real_distribution<double> down(300, photo_height);
        std::vector<KvViewAppearance*> appearances;
        for (int v = 0; v < view_count; ++v) {
            KvView* view = kv_view_new();
            view->image = photograph(v + 1);
            // The image is added to the object file as well as set on the view.
            kv_object_file_add_image(file, view->image);
            view->sides_size = 60;
            view->frame_size = 30;
            view->mount_size = 30;
            kv_report_type_add_view(type, view);
            KvViewAppearance* appearance = kv_view_appearance_new(view);
            const std::string view_name = "View " + std::to_string(v + 1);
            appearance->name = text(view_name.c_str());
            appearance->comment = text("Photographed in raking light");
            kv_report_add_view_appearance(report, appearance);
            appearances.push_back(appearance);
        }
        // Marks go round-robin, n % 10, so each view gets 50. Their IDs run from 1 to 500, counted
        // on the file.
        for (int n = 0; n < mark_count; ++n) {
            KvViewAppearance* appearance = appearances[n % view_count];
            KvMark* mark = kv_mark_new();
            mark->item_id = ++file->last_item_id;
            kv_view_add_mark(appearance->view, mark);
            kv_view_appearance_add_mark_appearance(appearance, mark_at(mark, n, across(random), down(random)));
        }

        KvLangstr* header = text("Object");
        KvTextSheetBlock* block = kv_text_sheet_block_new(header);
        kv_langstr_free(header);
        for (const char* label : {"Material", "Technique", "Dimensions"}) {
            KvLangstr* row_header = text(label);
            KvTextSheetRow* row = kv_text_sheet_row_new(row_header);
            kv_langstr_free(row_header);
            KvTextSheetField* field = kv_text_sheet_field_new(KV_TEXT_SHEET_FIELD_TEXT);
            field->value = text("Oil on oak panel, 40 x 30 cm");
            kv_text_sheet_row_add_field(row, field);
            kv_text_sheet_block_add_row(block, row);
        }
        // The block goes into the report's basic data segment, which the text page prints.
        kv_text_sheet_segment_add_block(report->text_sheet->basic_data_segment, block);
    }
    ~Report()
    {
        // The settings are destroyed first; destroying the file then releases everything added to
        // it.
        kv_settings_destroy(settings);
        kv_object_file_destroy(file);
    }

    // The printing window's usual choices with the built-in layout.
    KvPrintoutTransformerParams params() const
    {
        KvPrintoutTransformerParams p{};
        p.settings = settings;
        p.object_file = file;
        p.report_type = type;
        p.report = report;
        // The cast is there only because the field is a plain char pointer.
        p.identifier = const_cast<char*>("Inv 1923:44");
        p.show_report_type = 1;
        p.show_page_numbers = 1;
        p.show_comments_on_text_page = 1;
        p.show_legend_on_text_page = 1;
        p.show_legend_on_view_pages = 1;
        // The text page and the view pages use different filter levels for the codeset and mark
        // legends.
        p.text_page_legend_codeset_filter_level = 1;
        p.text_page_legend_mark_filter_level = 1;
        p.view_page_legend_codeset_filter_level = 3;
        p.view_page_legend_mark_filter_level = 2;
        return p;
    }
};

// Points at the Report built in main's frame. print reads it, so it must be set before the first
// print.
Report* report;

// The view font the programs load at start-up.
cairo_font_face_t* view_font = nullptr;

void load_view_font()
{
    // Asks fontconfig for face 0 of the bundled file by its path, and makes a cairo face from that
    // pattern.
    const std::string path = std::string(KV_BUNDLED_FONTS_FOLDER) + "/LiberationSans-Bold.ttf";
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(path.c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    view_font = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    // Copies the current hooks and replaces only the view font. A lambda without captures can
    // serve as a plain function pointer because view_font is a global.
    KvGuiHooks hooks = *kv_gui_hooks_get();
    hooks.get_view_font_face = [] { return view_font; };
    kv_gui_hooks_set(&hooks);
}

// What the painter asked the view renderer for in the first print.
struct Request {
    // The config belongs to the recorded transformer result, so that result is kept alive for as
    // long as requests are used.
    KvPrintoutViewRendererConfig* config;
    double width, height;
    int resolution;
};
// Filled only during the recording print. make_rasters expects one request per view.
std::vector<Request> requests;

int recording_draw(KvPrintoutViewRenderer* renderer, cairo_t* cr, double x, double y, double width, double height,
                   int dpi, int quality, KvPrintoutViewRendererConfig* config, double* drawn_width,
                   double* drawn_height)
{
    // Records the request, then passes every argument on to the usual draw, so the first print's
    // PDF is unchanged.
    requests.push_back({config, width, height, dpi});
    return kv_printout_view_renderer_draw_config(renderer, cr, x, y, width, height, dpi, quality, config,
                                                 drawn_width, drawn_height);
}

// Transformer and painter; the result records the view images when asked.
bool print(const std::string& path, bool record, KvPrintoutTransformerResult** kept = nullptr)
{
    KvPrintoutTransformerParams params = report->params();
    KvPrintoutTransformerResult* result = kv_printout_transformer_run(&params);
    if (!result)
        return false;
    // Only the first print records. The timed prints draw through the transformer's own callback.
    if (record)
        result->draw_view_image = recording_draw;
    // The parameters take the result; a recording run keeps it for the
    // renderer's configurations.
    KvPrintoutPainterParams* painter =
        kv_printout_painter_params_new(nullptr, kv_printout_paper_get_default(), 0, 300, resolution, result);
    const bool ok = kv_printout_painter_create_pdf_file(path.c_str(), painter);
    // Detaching the result keeps kv_printout_painter_params_destroy from freeing it. The caller
    // then owns it; main destroys the recorded one at the end.
    if (kept) {
        painter->transformer_result = nullptr;
        *kept = result;
    }
    kv_printout_painter_params_destroy(painter);
    return ok;
}

KvPrintoutTransformerResult* recorded = nullptr;
std::vector<KvGfxViewImage*> rasters;

KvGfxViewImage* create_raster(const Request& r)
{
    // Rebuilds each raster from the renderer's state in the recorded result, plus the box and
    // resolution of the request.
    const KvPrintoutViewRenderer* renderer = recorded->view_renderer;
    return kv_gfx_view_create_image(renderer->object_file, renderer->report_type, renderer->report,
                                    r.config->view_appearance, r.config->closeup, renderer->show_erased_marks,
                                    renderer->hide_unchanged_marks, renderer->hide_all_marks,
                                    r.config->without_closeups, renderer->background_style, r.width, r.height,
                                    r.resolution);
}

void encode(const KvGfxViewImage* raster)
{
    gsize length = 0;
    // Only the encoding's time counts; the JPEG is freed at once.
    g_free(kv_jpeg_compress_to_memory(raster->pixels, raster->width, raster->height, jpeg_quality, &length));
}

void BM_EncodeRasters(benchmark::State& state)
{
    // The rasters are made before the run, so this times only encoding the 10 views at quality 95.
    for (auto _ : state) {
        for (const KvGfxViewImage* raster : rasters)
            encode(raster);
    }
}

void BM_CreateAndEncodeRasters(benchmark::State& state)
{
    for (auto _ : state) {
        // Creates, encodes and frees each raster, adding the rendering time to the baseline's
        // encoding.
        for (const Request& request : requests) {
            KvGfxViewImage* raster = create_raster(request);
            encode(raster);
            kv_gfx_view_free_image(raster);
        }
    }
}

void BM_PrintToPdf(benchmark::State& state)
{
    const std::string path = folder + "/report.pdf";
    // Each iteration overwrites report.pdf. The counter reports the size of the last file written.
    for (auto _ : state) {
        if (!print(path, false))
            state.SkipWithError(kv_error_get());
    }
    state.counters["PDF MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

BENCHMARK(BM_EncodeRasters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_CreateAndEncodeRasters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Prints the report once, recording the view images, and makes their
// rasters.
bool make_rasters()
{
    const std::string path = folder + "/first.pdf";
    // A print that fails, or a raster that cannot be made, ends the setup with the error text.
    if (!print(path, true, &recorded)) {
        fprintf(stderr, "%s\n", kv_error_get());
        return false;
    }
    for (const Request& request : requests) {
        KvGfxViewImage* raster = create_raster(request);
        if (!raster) {
            fprintf(stderr, "%s\n", kv_error_get());
            return false;
        }
        rasters.push_back(raster);
    }
    char* pages = nullptr;
    const std::string command = "pdfinfo " + path;
    // The page count is shown only when pdfinfo runs and prints a "Pages:" line; the line is
    // printed with its newline.
    if (g_spawn_command_line_sync(command.c_str(), &pages, nullptr, nullptr, nullptr) && pages) {
        const char* line = strstr(pages, "Pages:");
        if (line)
            printf("Report: %.*s", int(strcspn(line, "\n") + 1), line);
    }
    g_free(pages);
    // Succeeds only if the painter asked for exactly one view image per view.
    return requests.size() == view_count;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    char* made = g_dir_make_tmp("kv-bench-XXXXXX", nullptr);
    folder = made;
    g_free(made);
    // The fonts folder and the view font must be in place before the report is built and first
    // printed.
    kv_printout_painter_set_bundled_fonts_folder(KV_BUNDLED_FONTS_FOLDER);
    load_view_font();
    Report built;
    report = &built;
    if (!make_rasters())
        return 1;
    // rasters[0] exists here, because make_rasters returned true only with 10 rasters.
    printf("View rasters: %zu of %d x %d pixels at %d dpi\n", rasters.size(), rasters[0]->width,
           rasters[0]->height, resolution);

    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A width of 24 fits "CreateAndEncodeRasters", the longest stripped name at 22 characters.
    reporter.print_ratio("BM_PrintToPdf", "BM_EncodeRasters", 24);
    reporter.print_ratio("BM_CreateAndEncodeRasters", "BM_EncodeRasters", 24);

    for (KvGfxViewImage* raster : rasters)
        kv_gfx_view_free_image(raster);
    kv_printout_transformer_destroy_result(recorded);
    // The hooks are reset before the font face they return is destroyed. built is destroyed only
    // when main returns, after Shutdown.
    kv_gui_hooks_set(nullptr);
    cairo_font_face_destroy(view_font);
    kv_resources_clean_up();
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
