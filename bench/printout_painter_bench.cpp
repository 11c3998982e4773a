// Printing a report of 10 view pages to PDF against the JPEG encoding of
// the same view rasters alone. Each view image is a 300 dpi raster of a
// photograph-sized JPEG, made and JPEG-encoded while the page is painted,
// as the view renderer does; the PDF embeds the JPEG bytes. The ratio's
// goal is 1.5 at most. (The views' marks join this measure with the view
// renderer.)

#include "bench_support.h"
#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "printout/printout_painter.h"
#include "printout/printout_transformer_result.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <glib.h>
#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int view_count = 10;
constexpr int photo_width = 3264;
constexpr int photo_height = 2448;
constexpr int resolution = 300;
constexpr int jpeg_quality = 95;

std::string folder;
cairo_surface_t* photo = nullptr;  // the decoded photograph
std::vector<cairo_surface_t*> rasters;  // the rasters the report draws, for the baseline
bool keep_rasters = false;
std::string document_text;

// A photograph-sized JPEG, decoded.
cairo_surface_t* decoded_photograph()
{
    std::string jpeg = kvbench::photograph_jpeg(photo_width, photo_height, 7);
    gint32 width = 0, height = 0;
    guint32* decoded = kv_jpeg_decompress_from_memory(jpeg.data(), jpeg.size(), &width, &height);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        memcpy(data + size_t(y) * stride, decoded + size_t(y) * width, size_t(width) * 4);
    cairo_surface_mark_dirty(surface);
    g_free(decoded);
    return surface;
}

// The photograph scaled into a raster of the box at the resolution,
// keeping its aspect ratio.
cairo_surface_t* rasterise(double width, double height, double* drawn_width, double* drawn_height)
{
    double aspect = double(photo_width) / photo_height;
    double w = std::min(width, height * aspect);
    double h = w / aspect;
    int pixels_w = std::max(1, int(w * resolution / 72.0 + 0.5));
    int pixels_h = std::max(1, int(h * resolution / 72.0 + 0.5));
    cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels_w, pixels_h);
    cairo_t* cr = cairo_create(raster);
    cairo_scale(cr, double(pixels_w) / photo_width, double(pixels_h) / photo_height);
    cairo_set_source_surface(cr, photo, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(raster);
    *drawn_width = w;
    *drawn_height = h;
    return raster;
}

guint8* encode(cairo_surface_t* raster, gsize* length)
{
    return kv_jpeg_compress_to_memory(reinterpret_cast<const guint32*>(cairo_image_surface_get_data(raster)),
                                      cairo_image_surface_get_width(raster), cairo_image_surface_get_height(raster),
                                      jpeg_quality, length);
}

// What the view renderer does for the painter: raster, JPEG data, paint.
int draw_view_image(KvPrintoutViewRenderer*, cairo_t* cr, double x, double y, double width, double height,
                    int, int quality, KvPrintoutViewRendererConfig*, double* drawn_width, double* drawn_height)
{
    cairo_surface_t* raster = rasterise(width, height, drawn_width, drawn_height);
    if (quality != 0) {
        gsize length = 0;
        guint8* jpeg = encode(raster, &length);
        if (!jpeg) {
            cairo_surface_destroy(raster);
            return 0;
        }
        cairo_surface_set_mime_data(raster, CAIRO_MIME_TYPE_JPEG, jpeg, length, g_free, jpeg);
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, *drawn_width / cairo_image_surface_get_width(raster),
                *drawn_height / cairo_image_surface_get_height(raster));
    cairo_set_source_surface(cr, raster, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    if (keep_rasters)
        rasters.push_back(cairo_surface_reference(raster));
    cairo_surface_destroy(raster);
    return 1;
}

// A report as the built-in stylesheet writes it: furniture, then one page
// per view with its heading, the view image and a comment below it.
std::string report_document()
{
    std::string commands =
        "<load-font-file source=\"bundled\" file-name=\"LiberationSans-Bold.ttf\"/>"
        "<load-font-file source=\"bundled\" file-name=\"LiberationSerif-Regular.ttf\"/>"
        "<define-font id=\"footer\" family=\"Liberation Serif\" size=\"9\"/>"
        "<define-font id=\"regular text\" family=\"Liberation Serif\" size=\"11\"/>"
        "<define-font id=\"view header\" family=\"Liberation Sans\" size=\"18\" weight=\"700\"/>"
        "<on-every-page><page-margins top=\"15mm\" left=\"20mm\" right=\"20mm\" bottom=\"10mm\"/>"
        "<box alignment=\"bottom left\" trim-top-margin=\"true\"><paragraph font=\"footer\" "
        "type-alignment=\"centered\">Inv 1923:44    Page <page-number/></paragraph></box>"
        "<page-margins bottom=\"10mm\"/></on-every-page>"
        "<paragraph font=\"view header\">Condition report</paragraph>";
    std::string comment = "<paragraph font=\"regular text\">* A crack runs along the rim; see the close-up.</paragraph>";
    for (int i = 0; i < view_count; ++i) {
        commands += "<page-break/><paragraph font=\"view header\">View " + std::to_string(i + 1) +
                    "</paragraph><blank-line-margin font=\"regular text\"/><squeeze><draw><view-image view-image=\"" +
                    std::to_string(i) + "\"/></draw><reserve-room-for>" + comment + "</reserve-room-for></squeeze>" +
                    "<blank-line-margin font=\"regular text\"/>" + comment;
    }
    return "<markup><metadata><title>Inv 1923:44</title></metadata><commands>" + commands + "</commands></markup>";
}

KvPrintoutPainterParams* painter_params()
{
    xmlDoc* document = xmlReadMemory(document_text.data(), int(document_text.size()), "markup.xml", nullptr,
                                     XML_PARSE_NONET);
    KvPrintoutViewRenderer* renderer = kv_printout_view_renderer_new(nullptr, nullptr, nullptr, 0, 0, 0, 0);
    for (int i = 0; i < view_count; ++i)
        kv_printout_view_renderer_add_config(renderer, kv_printout_view_renderer_config_new(nullptr, nullptr, 0));
    return kv_printout_painter_params_new(nullptr, 1, 0, 300, resolution,
                                          kv_printout_transformer_result_new(nullptr, document, renderer,
                                                                             draw_view_image));
}

void BM_EncodeRasters(benchmark::State& state)
{
    for (auto _ : state) {
        for (cairo_surface_t* raster : rasters) {
            gsize length = 0;
            g_free(encode(raster, &length));
        }
    }
}

void BM_RasteriseAndEncode(benchmark::State& state)
{
    for (auto _ : state) {
        for (cairo_surface_t* raster : rasters) {
            double w, h;
            cairo_surface_t* made = rasterise(cairo_image_surface_get_width(raster) * 72.0 / resolution,
                                              cairo_image_surface_get_height(raster) * 72.0 / resolution, &w, &h);
            gsize length = 0;
            g_free(encode(made, &length));
            cairo_surface_destroy(made);
        }
    }
}

void BM_PrintToPdf(benchmark::State& state)
{
    std::string path = folder + "/report.pdf";
    for (auto _ : state) {
        KvPrintoutPainterParams* params = painter_params();
        if (!kv_printout_painter_create_pdf_file(path.c_str(), params))
            state.SkipWithError(kv_error_get());
        kv_printout_painter_params_destroy(params);
    }
    state.counters["PDF MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

BENCHMARK(BM_EncodeRasters)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_RasteriseAndEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// Prints the report once, keeping the rasters it draws.
bool make_rasters()
{
    keep_rasters = true;
    std::string path = folder + "/report.pdf";
    KvPrintoutPainterParams* params = painter_params();
    bool ok = kv_printout_painter_create_pdf_file(path.c_str(), params);
    kv_printout_painter_params_destroy(params);
    keep_rasters = false;
    if (!ok)
        fprintf(stderr, "%s\n", kv_error_get());
    return ok && rasters.size() == view_count;
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    char* made = g_dir_make_tmp("kv-bench-XXXXXX", nullptr);
    folder = made;
    g_free(made);
    kv_printout_painter_set_bundled_fonts_folder(KV_BUNDLED_FONTS_FOLDER);
    photo = decoded_photograph();
    document_text = report_document();
    if (!make_rasters())
        return 1;
    printf("View rasters: %d of %d x %d pixels\n", view_count, cairo_image_surface_get_width(rasters[0]),
           cairo_image_surface_get_height(rasters[0]));

    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("BM_PrintToPdf", "BM_EncodeRasters", 20);
    reporter.print_ratio("BM_RasteriseAndEncode", "BM_EncodeRasters", 20);

    for (cairo_surface_t* raster : rasters)
        cairo_surface_destroy(raster);
    cairo_surface_destroy(photo);
    std::filesystem::remove_all(folder);
    benchmark::Shutdown();
    return 0;
}
