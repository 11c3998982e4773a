#pragma once

// Painting command documents in tests: documents built as the built-in
// stylesheet writes them, the painter's outputs, a view renderer that draws
// a plain raster, and readers of what poppler's tools say about a PDF.

#include "foundation/error.h"
#include "foundation/platform.h"
#include "foundation/jpeg.h"
#include "foundation/printout_paper.h"
#include "gfx/raster_probe.h"
#include "printout/printout_painter.h"
#include "printout/printout_painter_fonts.h"
#include "printout/printout_transformer_result.h"
#include "support/test_support.h"

#include <cairo.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <map>
#include <algorithm>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace kvtest {

// The fonts and symbols the built-in stylesheet loads and defines.
// No white space between commands: a text node is an unknown command.
inline constexpr std::string_view standard_prologue = R"(<load-font-file source="bundled" file-name="LiberationSans-Bold.ttf"/>
<load-font-file source="bundled" file-name="LiberationSerif-Bold.ttf"/>
<load-font-file source="bundled" file-name="LiberationSerif-Regular.ttf"/>
<load-image-file id="checkbox off" source="resources" file-name="checkbox_off.svg" type="image/svg+xml"/>
<load-image-file id="checkbox on" source="resources" file-name="checkbox_on.svg" type="image/svg+xml"/>
<define-font id="block header" family="Liberation Sans" size="12" weight="700"/>
<define-font id="document header" family="Liberation Sans" size="22" weight="700"/>
<define-font id="footer" family="Liberation Serif" size="9"/>
<define-font id="large header" family="Liberation Sans" size="18" weight="700"/>
<define-font id="regular text" family="Liberation Serif" size="11"/>
<define-font id="row header" family="Liberation Serif" size="11" weight="700"/>
<define-font id="view header" family="Liberation Sans" size="18" weight="700"/>)";

// A command document with the frame around `commands`.
inline std::string markup(std::string_view commands, std::string_view title = "Test report")
{
    return "<markup><metadata><title>" + std::string(title) + "</title></metadata><commands>" +
           std::string(commands) + "</commands></markup>";
}

// `commands` after the standard prologue, in a document.
inline std::string report(std::string_view commands, std::string_view title = "Test report")
{
    std::string prologue(standard_prologue);
    std::erase(prologue, '\n');
    return markup(prologue + std::string(commands), title);
}

// A paragraph in "regular text".
inline std::string paragraph(std::string_view text, std::string_view attributes = "")
{
    return "<paragraph font=\"regular text\" " + std::string(attributes) + ">" + std::string(text) +
           "</paragraph>";
}

// `count` words "w1 w2 ...", each a distinct token for pdftotext.
inline std::string numbered_words(std::string_view prefix, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += ' ';
        text += std::string(prefix) + std::to_string(i);
    }
    return text;
}

// ---- A view renderer that draws a raster of 4:3 ----

struct TestRendererLog {
    int calls = 0;
    int last_resolution = 0;
    int last_jpeg_quality = -1;
    double last_x = 0, last_y = 0, last_width = 0, last_height = 0;
    std::vector<int> config_indices;  // of the configurations drawn, in order
};

inline TestRendererLog& test_renderer_log()
{
    static TestRendererLog log;
    return log;
}

// Fits a grey 4:3 raster into the box at 1/10 of the resolution (small
// and quick) and attaches JPEG data when asked, as the real renderer does.
inline int draw_test_view_image(KvPrintoutViewRenderer*, cairo_t* cr, double x, double y, double width,
                                double height, int resolution, int jpeg_quality, KvPrintoutViewRendererConfig* config,
                                double* drawn_width, double* drawn_height)
{
    TestRendererLog& log = test_renderer_log();
    ++log.calls;
    log.last_resolution = resolution;
    log.last_jpeg_quality = jpeg_quality;
    log.last_x = x;
    log.last_y = y;
    log.last_width = width;
    log.last_height = height;
    log.config_indices.push_back(kv_printout_view_renderer_config_get_index(config));
    double w = std::min(width, height * 4.0 / 3.0);
    double h = w * 3.0 / 4.0;
    int pixels_w = std::max(1, static_cast<int>(w * resolution / 720.0));
    int pixels_h = std::max(1, static_cast<int>(h * resolution / 720.0));
    cairo_surface_t* raster = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels_w, pixels_h);
    {
        cairo_t* raster_cr = cairo_create(raster);
        cairo_set_source_rgb(raster_cr, 0.5, 0.25, 0.75);
        cairo_paint(raster_cr);
        cairo_destroy(raster_cr);
    }
    cairo_surface_flush(raster);
    if (jpeg_quality != 0) {
        gsize length = 0;
        guint8* jpeg = kv_jpeg_compress_to_memory(reinterpret_cast<const guint32*>(cairo_image_surface_get_data(raster)),
                                                  pixels_w, pixels_h, jpeg_quality, &length);
        if (!jpeg) {
            cairo_surface_destroy(raster);
            return 0;
        }
        cairo_surface_set_mime_data(raster, CAIRO_MIME_TYPE_JPEG, jpeg, length, g_free, jpeg);
    }
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / pixels_w, h / pixels_h);
    cairo_set_source_surface(cr, raster, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(raster);
    *drawn_width = w;
    *drawn_height = h;
    return 1;
}

// ---- Painter outputs ----

struct ParamsDeleter {
    void operator()(KvPrintoutPainterParams* p) const { kv_printout_painter_params_destroy(p); }
};
using ParamsPtr = std::unique_ptr<KvPrintoutPainterParams, ParamsDeleter>;
struct PreviewListDeleter {
    void operator()(KvPrintoutPreviewImageList* p) const { kv_printout_preview_image_list_destroy(p); }
};
using PreviewListPtr = std::unique_ptr<KvPrintoutPreviewImageList, PreviewListDeleter>;

struct PaintOptions {
    int paper = -1;  // -1: the default paper, A4
    int orientation = 0;
    int view_images = 0;  // configurations of the test renderer
    const char* workspace_fonts_folder = nullptr;
    zip_t* layout_archive = nullptr;  // taken by the parameters
};

// Parameters holding `document`, which they take.
inline ParamsPtr painter_params_for_document(xmlDoc* document, const PaintOptions& options = {})
{
    KvPrintoutViewRenderer* renderer = kv_printout_view_renderer_new(nullptr, nullptr, nullptr, 0, 0, 0, 0);
    for (int i = 0; i < options.view_images; ++i)
        kv_printout_view_renderer_add_config(renderer, kv_printout_view_renderer_config_new(nullptr, nullptr, 0));
    KvPrintoutTransformerResult* result =
        kv_printout_transformer_result_new(options.layout_archive, document, renderer, draw_test_view_image);
    return ParamsPtr(kv_printout_painter_params_new(options.workspace_fonts_folder,
                                                    options.paper < 0 ? kv_printout_paper_get_default() : options.paper,
                                                    options.orientation, 300, 300, result));
}

// Parameters holding the document `xml`; NULL document when it does not
// parse (the test then fails).
inline ParamsPtr painter_params(std::string_view xml, const PaintOptions& options = {})
{
    xmlDoc* document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "commands.xml", nullptr,
                                     XML_PARSE_NONET | XML_PARSE_NOENT);
    EXPECT_NE(document, nullptr) << "the command document does not parse";
    return painter_params_for_document(document, options);
}

struct Preview {
    PreviewListPtr images;
    std::string error;  // "" on success

    int page_count() const { return images ? kv_printout_preview_image_list_get_count(images.get()) : -1; }
    cairo_surface_t* page(int n) const
    {
        KvPrintoutPreviewImage* image = kv_printout_preview_image_list_get_image(images.get(), n);
        return image ? image->surface : nullptr;
    }
};

inline Preview preview(ParamsPtr params)
{
    kv_error_clear();
    Preview result;
    result.images.reset(kv_printout_painter_create_preview_images(params.get()));
    if (!result.images)
        result.error = kv_error_get();
    return result;
}

inline Preview preview(std::string_view xml, const PaintOptions& options = {})
{
    return preview(painter_params(xml, options));
}

// The pixel (x, y) of an RGB24 page as 0xRRGGBB.
inline guint32 pixel(cairo_surface_t* surface, int x, int y)
{
    return argb_at(surface, x, y) & 0xFFFFFF;
}

// Ink: a pixel clearly darker than white, not the faint edge of filtering.
inline bool is_inked(guint32 rgb)
{
    return ((rgb >> 16) & 0xFF) < 0xE0 || ((rgb >> 8) & 0xFF) < 0xE0 || (rgb & 0xFF) < 0xE0;
}

// The first and last row (or column) of a page that hold ink, looking only
// at columns (or rows) [from, to); {-1, -1} for none.
inline std::pair<int, int> inked_span(cairo_surface_t* surface, bool rows, int from, int to)
{
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int along = rows ? height : width;
    int across = rows ? width : height;
    if (to < 0 || to > across)
        to = across;
    int first = -1, last = -1;
    for (int i = 0; i < along; ++i) {
        for (int j = from; j < to; ++j) {
            if (is_inked(rows ? pixel(surface, j, i) : pixel(surface, i, j))) {
                if (first < 0)
                    first = i;
                last = i;
                break;
            }
        }
    }
    return {first, last};
}

inline std::pair<int, int> inked_rows(cairo_surface_t* surface, int x1 = 0, int x2 = -1)
{
    return inked_span(surface, true, x1, x2);
}

inline std::pair<int, int> inked_columns(cairo_surface_t* surface, int y1 = 0, int y2 = -1)
{
    return inked_span(surface, false, y1, y2);
}

// ---- Poppler's tools ----

// The standard output of a program, or "" after a failure (reported, and
// `ok` cleared when given).
inline std::string run_program(const std::vector<std::string>& argv, bool* ok = nullptr)
{
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    bool succeeded = g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                                  &status, &error);
    if (!succeeded) {
        ADD_FAILURE() << "cannot run " << argv[0] << ": " << error->message;
        g_error_free(error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        ADD_FAILURE() << argv[0] << " failed: " << (err ? err : "");
        succeeded = false;
    }
    std::string output = out ? out : "";
    g_free(out);
    g_free(err);
    if (ok)
        *ok = succeeded;
    return output;
}

// The lines of a text, without their ends.
inline std::vector<std::string> text_lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// pdfinfo's fields by name, values trimmed.
inline std::map<std::string, std::string> pdf_info(const std::string& path)
{
    std::map<std::string, std::string> fields;
    for (const std::string& line : text_lines(run_program({"pdfinfo", path}))) {
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        size_t value = line.find_first_not_of(' ', colon + 1);
        fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
    }
    return fields;
}

// A word of pdftotext's bounding-box output, in points from the page's
// top-left corner.
struct PdfWord {
    int page;  // 1-based
    double x_min, y_min, x_max, y_max;
    std::string text;
};

inline std::vector<PdfWord> pdf_words(const std::string& path)
{
    std::string output = run_program({"pdftotext", "-bbox", path, "-"});
    std::vector<PdfWord> words;
    std::regex pattern(
        R"re(<page |<word xMin="(-?[0-9.]+)" yMin="(-?[0-9.]+)" xMax="(-?[0-9.]+)" yMax="(-?[0-9.]+)">([^<]*)</word>)re");
    int page = 0;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), pattern); it != std::sregex_iterator(); ++it) {
        const std::smatch& match = *it;
        if (!match[1].matched) {
            ++page;
            continue;
        }
        words.push_back({page, std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4]),
                         match[5]});
    }
    return words;
}

// The first word with that text; a failure when there is none.
inline PdfWord find_word(const std::vector<PdfWord>& words, std::string_view text)
{
    for (const PdfWord& word : words) {
        if (word.text == text)
            return word;
    }
    ADD_FAILURE() << "no word " << text;
    return {0, 0, 0, 0, 0, ""};
}

// The text in reading order, its lines ended by "\n", blank lines left out.
inline std::string pdf_text(const std::string& path)
{
    std::string text;
    for (const std::string& line : text_lines(run_program({"pdftotext", "-nopgbrk", path, "-"}))) {
        if (!line.empty())
            text += line + "\n";
    }
    return text;
}

// pdfimages -list: the "type" and "enc" columns per image.
struct PdfImage {
    int page;
    std::string type;
    std::string encoding;
};

inline std::vector<PdfImage> pdf_images(const std::string& path)
{
    std::vector<PdfImage> images;
    std::regex pattern(R"(^\s*(\d+)\s+\d+\s+(\w+)\s+\d+\s+\d+\s+\w+\s+\d+\s+\d+\s+(\w+))");
    for (const std::string& line : text_lines(run_program({"pdfimages", "-list", path}))) {
        std::smatch match;
        if (std::regex_search(line, match, pattern))
            images.push_back({std::stoi(match[1]), match[2], match[3]});
    }
    return images;
}

// Paints to PDF in a folder of the test; "" or the error chain.
class PdfFixture : public testing::Test {
protected:
    void SetUp() override
    {
        kv_printout_painter_set_bundled_fonts_folder(KV_TEST_BIN_DIR "/fonts");
        test_renderer_log() = {};
    }
    void TearDown() override { kv_printout_painter_set_bundled_fonts_folder(nullptr); }

    std::string pdf(std::string_view xml, const PaintOptions& options = {}, const std::string& name = "out.pdf")
    {
        return pdf(painter_params(xml, options), name);
    }
    std::string pdf(ParamsPtr params, const std::string& name = "out.pdf")
    {
        path_ = dir_.file(name);
        kv_error_clear();
        if (!kv_printout_painter_create_pdf_file(path_.c_str(), params.get()))
            return kv_error_get();
        return "";
    }

    // The height of a line of "regular text": the distance between two
    // paragraphs' first words.
    double line_height()
    {
        if (line_height_ == 0.0) {
            EXPECT_EQ(pdf(report(paragraph("Alpha") + paragraph("Beta")), {}, "calibration.pdf"), "");
            std::vector<PdfWord> words = pdf_words(path_);
            line_height_ = find_word(words, "Beta").y_min - find_word(words, "Alpha").y_min;
        }
        return line_height_;
    }

    TempDir dir_;
    std::string path_;
    double line_height_ = 0.0;
};

}  // namespace kvtest
