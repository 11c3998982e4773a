// The view renderer's drawing of one configuration: the view raster with
// the renderer's choices, fitted into the target box, JPEG data for PDF
// output, and failures passed on.

#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "gfx/gfx_test_helpers.h"
#include "painter_test_helpers.h"
#include "printable_object.h"
#include "printout/printout_transformer_result.h"
#include "support/test_support.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using RendererPtr = kvtest::Owner<KvPrintoutViewRenderer, kv_printout_view_renderer_destroy>;

// Pixels per point of the test surfaces; the raster's resolution matches.
constexpr int dpi = 144;
constexpr double scale = dpi / 72.0;

struct Drawn {
    int ok = 0;
    double width = -1;
    double height = -1;
};

class ViewRenderer : public testing::Test {
protected:
    // A renderer with the mark choices and background style given, holding
    // the front view, its close-up and the front view without close-ups.
    RendererPtr renderer(int hide_all_marks = 0, int background_style = 0)
    {
        RendererPtr r(kv_printout_view_renderer_new(object_.file.get(), object_.type, object_.report, 0, 0,
                                                    hide_all_marks, background_style));
        kv_printout_view_renderer_add_config(r.get(), kv_printout_view_renderer_config_new(object_.front, nullptr, 0));
        kv_printout_view_renderer_add_config(r.get(),
                                             kv_printout_view_renderer_config_new(object_.front, object_.closeup, 1));
        kv_printout_view_renderer_add_config(r.get(), kv_printout_view_renderer_config_new(object_.front, nullptr, 1));
        return r;
    }

    Drawn draw(cairo_t* cr, KvPrintoutViewRenderer* r, int config, double x, double y, double width, double height,
               int jpeg_quality = 0)
    {
        Drawn drawn;
        kv_error_clear();
        drawn.ok = kv_printout_view_renderer_draw_config(r, cr, x, y, width, height, dpi, jpeg_quality,
                                                         kv_printout_view_renderer_get_config(r, config),
                                                         &drawn.width, &drawn.height);
        return drawn;
    }

    // The front view drawn on a white page of 400 x 300 points at (20, 30)
    // into a box of 330 x 240 points.
    kvtest::Canvas page(KvPrintoutViewRenderer* r, int config = 0, Drawn* drawn = nullptr)
    {
        kvtest::Canvas canvas(400, 300, scale);
        Drawn d = draw(canvas.cr(), r, config, 20, 30, 330, 240);
        EXPECT_TRUE(d.ok) << kv_error_get();
        if (drawn)
            *drawn = d;
        return canvas;
    }

    // The device pixel of a front-view pixel on such a page: the view (528
    // x 408 view pixels) fills the box's height inside frame lines of one
    // raster pixel.
    static guint32 at(const kvtest::Canvas& canvas, double view_x, double view_y)
    {
        const double points_per_view_pixel = (240.0 - 2 / scale) / 408.0;
        return canvas.pixel(int((20 + 1 / scale + view_x * points_per_view_pixel) * scale),
                            int((30 + 1 / scale + view_y * points_per_view_pixel) * scale));
    }

    // Pixels within 24 of the colour in every channel.
    static int count_near(const kvtest::Canvas& canvas, guint32 rgb)
    {
        int count = 0;
        for (int y = 0; y < canvas.device_height(); ++y) {
            for (int x = 0; x < canvas.device_width(); ++x) {
                const guint32 pixel = canvas.pixel(x, y);
                bool near = true;
                for (int shift : {0, 8, 16})
                    near = near && std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) <= 24;
                count += near;
            }
        }
        return count;
    }

    static int lightness(guint32 rgb) { return int((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

    kvtest::ViewFont font_;
    kvtest::PrintableObject object_;
};

TEST_F(ViewRenderer, FitsTheRasterIntoTheBoxAtItsCorner)
{
    RendererPtr r = renderer();
    Drawn whole;
    kvtest::Canvas canvas = page(r.get(), 0, &whole);
    // The view is wider than high, the box more so: the height is filled.
    EXPECT_DOUBLE_EQ(whole.height, 240.0);
    EXPECT_GT(whole.width, 240.0 * 528 / 408 - 1);
    EXPECT_LE(whole.width, 240.0 * 528 / 408 + 1);
    kvtest::Canvas::Probe ink = canvas.probe_all();
    EXPECT_EQ(ink.bounds.x, int(20 * scale));
    EXPECT_EQ(ink.bounds.y, int(30 * scale));
    EXPECT_NEAR(ink.bounds.width, whole.width * scale, 1.0);
    EXPECT_NEAR(ink.bounds.height, whole.height * scale, 1.0);

    // The close-up (220 x 150) is wider than the box's shape: the width is
    // filled.
    Drawn closeup;
    kvtest::Canvas zoomed = page(r.get(), 1, &closeup);
    EXPECT_DOUBLE_EQ(closeup.width, 330.0);
    EXPECT_NEAR(closeup.height, 330.0 * 150 / 220, 1.0);
    EXPECT_LE(zoomed.probe_all().bounds.height, int(closeup.height * scale) + 1);

    // Without out pointers the drawing is the same.
    kvtest::Canvas again(400, 300, scale);
    EXPECT_TRUE(kv_printout_view_renderer_draw_config(r.get(), again.cr(), 20, 30, 330, 240, dpi, 0,
                                                      kv_printout_view_renderer_get_config(r.get(), 0), nullptr,
                                                      nullptr));
    EXPECT_EQ(again.snapshot(), canvas.snapshot());
}

TEST_F(ViewRenderer, TheRenderersChoicesReachTheRaster)
{
    RendererPtr normal = renderer();
    kvtest::Canvas shown = page(normal.get());
    // Clear photograph left of the marks; inside the close-up's frame, away
    // from its marks; on the crack mark's line.
    const guint32 photo = at(shown, 60, 100);
    const guint32 framed = at(shown, 150, 190);
    EXPECT_NE(photo, 0xFFFFFFu);
    // The dent mark's blue rectangle and labels.
    EXPECT_GT(count_near(shown, 0x2040D0), 500);

    // Close-ups are veiled, and not in a configuration without them.
    kvtest::Canvas without = page(normal.get(), 2);
    EXPECT_GT(lightness(framed), lightness(at(without, 150, 190)) + 60);
    EXPECT_EQ(at(without, 60, 100), photo);

    // Background style 2: no photograph.
    RendererPtr white = renderer(0, 2);
    EXPECT_EQ(at(page(white.get()), 60, 100), 0xFFFFFFu);

    // Hide all marks.
    RendererPtr unmarked = renderer(1);
    EXPECT_EQ(count_near(page(unmarked.get()), 0x2040D0), 0);
}

TEST_F(ViewRenderer, PdfOutputEmbedsTheJpegWhenAsked)
{
    kvtest::TempDir dir;
    RendererPtr r = renderer();
    for (int quality : {95, 0}) {
        SCOPED_TRACE(quality);
        const std::string path = dir.file("view" + std::to_string(quality) + ".pdf");
        kv::CairoSurfacePtr surface(cairo_pdf_surface_create(path.c_str(), 595, 842));
        kv::CairoPtr cr(cairo_create(surface.get()));
        const Drawn drawn = draw(cr.get(), r.get(), 0, 50, 60, 495, 400, quality);
        ASSERT_TRUE(drawn.ok) << kv_error_get();
        EXPECT_LE(drawn.width, 495.0);
        EXPECT_LE(drawn.height, 400.0);
        cr.reset();
        surface.reset();
        const std::vector<kvtest::PdfImage> images = kvtest::pdf_images(path);
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].type, "image");
        if (quality)
            EXPECT_EQ(images[0].encoding, "jpeg");
        else
            EXPECT_NE(images[0].encoding, "jpeg");
    }
}

TEST_F(ViewRenderer, FailuresOfTheRasterArePassedOn)
{
    RendererPtr r = renderer();
    kvtest::Canvas canvas(400, 300, scale);
    Drawn drawn = draw(canvas.cr(), r.get(), 0, 20, 30, 0, 240);
    EXPECT_FALSE(drawn.ok);
    EXPECT_STREQ(kv_error_get(), "View image box is empty.");
    EXPECT_EQ(drawn.width, -1.0);

    // A photograph that does not decode.
    KvImage* broken = kvtest::image_of_bytes("not a photograph", 480, 360);
    kv_object_file_add_image(object_.file.get(), broken);
    object_.front->view->image = broken;
    drawn = draw(canvas.cr(), r.get(), 0, 20, 30, 300, 240, 95);
    EXPECT_FALSE(drawn.ok);
    EXPECT_STRNE(kv_error_get(), "");
    EXPECT_EQ(drawn.height, -1.0);
    EXPECT_EQ(canvas.probe_all().inked, 0);
}

TEST_F(ViewRenderer, MarksFarOutsideTheViewLeaveThePagesAsTheyWere)
{
    // The whole view and its close-up, zoomed.
    std::vector<std::vector<unsigned char>> expected;
    for (int config : {0, 1}) {
        RendererPtr r = renderer();
        expected.push_back(page(r.get(), config).snapshot());
    }
    for (double v : kvtest::far_away_positions) {
        SCOPED_TRACE(v);
        KvMarkAppearance* far = object_.add_far_away_mark(v);
        const kvtest::ChildRun run = kvtest::run_in_child(
            [&] {
                RendererPtr r = renderer();
                std::string changes;
                for (int config : {0, 1}) {
                    kvtest::Canvas canvas(400, 300, scale);
                    const Drawn d = draw(canvas.cr(), r.get(), config, 20, 30, 330, 240);
                    changes += (d.ok ? "" : "failed, ") + canvas.changes_since(expected[config]) + ";";
                }
                return changes;
            },
            kvtest::drawing_time_limit);
        EXPECT_EQ(run.result, "none;none;");
        KvMark* mark = far->mark;
        kv_mark_appearance_destroy(far);
        kv_mark_destroy(mark);
    }
}

TEST_F(ViewRenderer, PhotographsDecodedAheadDrawTheSamePagesAndFailTheSameWay)
{
    RendererPtr r = renderer();
    // Boxes that take the photograph whole, at half and at a quarter.
    for (auto [width, height] : {std::pair{330.0, 240.0}, {110.0, 80.0}, {55.0, 40.0}}) {
        for (int config : {0, 1}) {
            SCOPED_TRACE(std::to_string(width) + " config " + std::to_string(config));
            kvtest::Canvas alone(400, 300, scale);
            ASSERT_TRUE(draw(alone.cr(), r.get(), config, 20, 30, width, height).ok) << kv_error_get();
            kv_printout_view_renderer_decode_ahead(r.get(), width, height, dpi);
            ASSERT_NE(r->decodes, nullptr);
            kvtest::Canvas ahead(400, 300, scale);
            ASSERT_TRUE(draw(ahead.cr(), r.get(), config, 20, 30, width, height).ok) << kv_error_get();
            kv_printout_view_renderer_forget_decodes(r.get());
            EXPECT_EQ(r->decodes, nullptr);
            EXPECT_EQ(ahead.snapshot(), alone.snapshot());
        }
    }

    KvImage* broken = kvtest::image_of_bytes("not a photograph", 480, 360);
    kv_object_file_add_image(object_.file.get(), broken);
    object_.front->view->image = broken;
    kvtest::Canvas canvas(400, 300, scale);
    ASSERT_FALSE(draw(canvas.cr(), r.get(), 0, 20, 30, 110, 80).ok);
    const std::string message = kv_error_get();
    kv_error_set("kept");
    kv_printout_view_renderer_decode_ahead(r.get(), 110, 80, dpi);
    EXPECT_STREQ(kv_error_get(), "kept");
    EXPECT_FALSE(draw(canvas.cr(), r.get(), 0, 20, 30, 110, 80).ok);
    EXPECT_EQ(kv_error_get(), message);
    kv_printout_view_renderer_forget_decodes(r.get());
}

}  // namespace
