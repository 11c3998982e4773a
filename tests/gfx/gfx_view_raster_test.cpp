/*
 * Tests how a view is rastered to an RGB24 cairo surface. The cases cover fitting a box in points
 * at a resolution, rejecting empty regions and boxes before any work, background modes and band
 * lines, and marks kept off frame lines and corner squares. They also cover close-ups veiled once
 * and zoomed with their labels, drawing into a cairo context at a position in points, and JPEG
 * data embedded in PDF output. Scene builds one report with a view of an image and its sides,
 * frame and mount bands, and adds marks and close-ups through their appearances. Its raster method
 * maps Choices onto kv_gfx_view_create_image. Pixels are read as 0xRRGGBB words, and near compares
 * them channel by channel.
 */
#include "gfx/gfx_view_raster.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/image.h"
#include "foundation/jpeg.h"
#include "foundation/pixelbuf.h"
#include "foundation/platform.h"
#include "gfx/gfx.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_test_helpers.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file_test_helpers.h"
#include "model/view.h"
#include "support/image_fixtures.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::channel;
using kvtest::image_of_bytes;
using kvtest::photograph;

using ViewImagePtr = kvtest::Owner<KvGfxViewImage, kv_gfx_view_free_image>;

constexpr guint32 white = 0xFFFFFF;
constexpr guint32 black = 0x000000;
constexpr guint32 photo = 0x2060C0;

::testing::AssertionResult near(guint32 got, guint32 expected, int tolerance)
{
    // Only the three colour bytes are compared, and the first channel beyond the tolerance fails
    // the check.
    for (int shift : {16, 8, 0}) {
        if (std::abs(channel(got, shift) - channel(expected, shift)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << got << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

guint32 pixel(const KvGfxViewImage* image, int x, int y)
{
    // The top byte is masked off so that results compare with plain 0xRRGGBB constants.
    return image->pixels[size_t(y) * image->width + x] & 0xFFFFFF;
}

// An object file with one view of an image in one report.
struct Scene {
    kvtest::ObjectFilePtr file{kv_object_file_new()};
    KvReportType* type = kv_report_type_new(nullptr);
    KvView* view = kv_view_new();
    KvReport* report = kv_report_new();
    KvViewAppearance* appearance = nullptr;

    Scene(KvImage* image, int sides, int frame, int mount)
    {
        kv_object_file_add_report_type(file.get(), type);
        // The image may be null, which gives a view with nothing to draw, as in the empty scene
        // below.
        if (image)
            kv_object_file_add_image(file.get(), image);
        view->image = image;
        view->sides_size = sides;
        view->frame_size = frame;
        view->mount_size = mount;
        kv_report_type_add_view(type, view);
        kv_report_type_add_report(type, report);
        appearance = kv_view_appearance_new(view);
        kv_report_add_view_appearance(report, appearance);
    }

    KvMarkAppearance* add_mark(guint32 color)
    {
        KvMark* mark = kv_mark_new();
        // Each mark and close-up takes the next item ID from the file, so IDs stay distinct within
        // the file.
        mark->item_id = ++file->last_item_id;
        kv_view_add_mark(view, mark);
        KvMarkAppearance* mark_appearance = kv_mark_appearance_new(mark);
        mark_appearance->color = color;
        kv_view_appearance_add_mark_appearance(appearance, mark_appearance);
        return mark_appearance;
    }

    // A red mark with its ID placed at (x, y).
    KvMarkAppearance* add_mark_with_id(double x, double y)
    {
        KvMarkAppearance* mark_appearance = add_mark(0xFF0000);
        // Placing the ID puts the mark's label at (x, y). The close-up tests measure that label's
        // red pixels.
        mark_appearance->id_placed = 1;
        mark_appearance->x = x;
        mark_appearance->y = y;
        return mark_appearance;
    }

    KvCloseup* add_closeup(gint32 x, gint32 y, gint32 width, gint32 height)
    {
        KvCloseup* closeup = kv_closeup_new();
        closeup->item_id = ++file->last_item_id;
        closeup->x = x;
        closeup->y = y;
        closeup->width = width;
        closeup->height = height;
        kv_view_appearance_add_closeup(appearance, closeup);
        return closeup;
    }

    // The defaults draw the whole view in normal mode with every mark and close-up shown.
    struct Choices {
        const KvCloseup* closeup = nullptr;
        int hide_all_marks = 0;
        int hide_closeups = 0;
        int mode = KV_GFX_BACKGROUND_MODE_NORMAL;
    };
    ViewImagePtr raster(double width, double height, int resolution, const Choices& c) const
    {
        return ViewImagePtr(kv_gfx_view_create_image(file.get(), type, report, appearance, c.closeup, 0, 0,
                                                     c.hide_all_marks, c.hide_closeups, c.mode, width, height,
                                                     resolution));
    }
    ViewImagePtr raster(double width, double height, int resolution) const
    {
        return raster(width, height, resolution, Choices{});
    }
};

TEST(GfxViewRaster, FitsTheBoxWithFrameLinesKeepingTheAspect)
{
    struct Case {
        gint32 image_width, image_height;
        double box_width, box_height;
        int resolution;
        gint32 width, height;
        double points_per_pixel;
    };
    const Case cases[] = {
        // Square in a wide box: fills the height.
        {100, 100, 144, 72, 144, 144, 144, 0.5},
        // Wide in a square box: fills the width.
        {300, 100, 144, 144, 72, 144, 49, 1.0},
        {300, 100, 200, 100, 300, 833, 282, 200.0 / 833},
        // Tall in a wide box.
        {100, 300, 200, 100, 300, 143, 417, 100.0 / 417},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.image_width) + "x" + std::to_string(c.image_height) + " at "
                     + std::to_string(c.resolution));
        // Sizes alone: the white background never decodes the image.
        Scene scene(kv_image_new(nullptr, 0, c.image_width, c.image_height), 0, 0, 0);
        ViewImagePtr image = scene.raster(c.box_width, c.box_height, c.resolution,
                                          {.mode = KV_GFX_BACKGROUND_MODE_WHITE});
        ASSERT_TRUE(image) << kv_error_get();
        EXPECT_EQ(image->width, c.width);
        EXPECT_EQ(image->height, c.height);
        EXPECT_DOUBLE_EQ(image->points_per_pixel, c.points_per_pixel);
        EXPECT_EQ(cairo_image_surface_get_format(image->surface), CAIRO_FORMAT_RGB24);
        // The raster's pixels are the surface's own data, not a copy.
        EXPECT_EQ(reinterpret_cast<guint32*>(cairo_image_surface_get_data(image->surface)), image->pixels);
        // One side of the box is filled exactly, the other fits.
        const double w = kv_gfx_view_get_draw_width(image.get());
        const double h = kv_gfx_view_get_draw_height(image.get());
        // The drawn size in points must meet the box on one side within 1e-9 and stay inside it on
        // both.
        EXPECT_TRUE(std::fabs(w - c.box_width) < 1e-9 || std::fabs(h - c.box_height) < 1e-9) << w << " x " << h;
        EXPECT_LE(w, c.box_width + 1e-9);
        EXPECT_LE(h, c.box_height + 1e-9);
    }
}

TEST(GfxViewRaster, EmptyRegionsAndBoxesFailBeforeAnything)
{
    // A broken photograph and no memory for pixels: the emptiness must be
    // found before decoding or allocating.
    Scene scene(image_of_bytes("not a photograph", 40, 30), 5, 0, 0);
    // Close-ups with zero width or zero height leave an empty region even though the view itself
    // has an image.
    const KvCloseup* narrow = scene.add_closeup(1, 1, 0, 10);
    const KvCloseup* flat = scene.add_closeup(1, 1, 10, 0);
    Scene empty(nullptr, 0, 0, 0);
    struct Case {
        const Scene* scene;
        const KvCloseup* closeup;
        double width, height;
        int resolution;
        const char* error;
    };
    const Case cases[] = {
        {&scene, narrow, 100, 100, 72, "View image region is empty."},
        {&scene, flat, 100, 100, 72, "View image region is empty."},
        {&empty, nullptr, 100, 100, 72, "View image region is empty."},
        {&scene, nullptr, 0, 100, 72, "View image box is empty."},
        {&scene, nullptr, 100, 0, 72, "View image box is empty."},
        {&scene, nullptr, -100, 100, 72, "View image box is empty."},
        {&scene, nullptr, NAN, 100, 72, "View image box is empty."},
        {&scene, nullptr, 100, INFINITY, 72, "View image box is empty."},
        {&scene, nullptr, 100, 100, 0, "View image box is empty."},
        // Smaller than its own frame lines.
        {&scene, nullptr, 1, 100, 300, "View image box is empty."},
        // Too flat to give the drawing a pixel.
        {&scene, nullptr, 1000, 0.5, 300, "View image box is empty."},
    };
    // With a cap of 1 byte any pixel allocation would fail, so getting the emptiness messages
    // proves these checks come before decoding or allocating.
    kv_pixelbuf_set_memory_cap(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        kv_error_clear();
        EXPECT_FALSE(c.scene->raster(c.width, c.height, c.resolution, {.closeup = c.closeup}));
        EXPECT_STREQ(kv_error_get(), c.error);
    }
    kv_pixelbuf_set_memory_cap(0);
    // The same photograph fails where it is decoded; a white background
    // needs no decoding.
    kv_error_clear();
    // Once the cap is lifted, normal mode decodes the bytes and fails with some error. White mode
    // succeeds without reading them.
    EXPECT_FALSE(scene.raster(100, 100, 72));
    EXPECT_STRNE(kv_error_get(), "");
    EXPECT_TRUE(scene.raster(100, 100, 72, {.mode = KV_GFX_BACKGROUND_MODE_WHITE})) << kv_error_get();
}

// A 40 x 30 photograph with bands of 10, 5 and 5 at 72 dpi in a box of
// 82 x 72 points: one pixel per view pixel inside frame lines of 1, so the
// view's (x, y) is the raster's (x + 1, y + 1).
class BandedView : public ::testing::Test {
protected:
    Scene scene{photograph(40, 30, photo), 10, 5, 5};

    ViewImagePtr raster(const Scene::Choices& choices = {}) const
    {
        // The view is 40 + 2 × (10 + 5 + 5) = 80 by 30 + 40 = 70 pixels. Adding frame lines of 1
        // makes 82 x 72, which is 82 x 72 points at 72 dpi.
        ViewImagePtr image = scene.raster(82, 72, 72, choices);
        EXPECT_TRUE(image) << kv_error_get();
        if (image) {
            EXPECT_EQ(image->width, 82);
            EXPECT_EQ(image->height, 72);
        }
        return image;
    }
};

TEST_F(BandedView, ModesChangeOnlyTheImage)
{
    // Each channel is halfway from photo to 0xFF: (0x20 + 0xFF) / 2 is 0x8F, then 0xAF and 0xDF.
    const guint32 milky = 0x8FAFDF;  // halfway to white
    for (const auto& [mode, inside] : {std::pair{KV_GFX_BACKGROUND_MODE_NORMAL, photo},
                                       std::pair{KV_GFX_BACKGROUND_MODE_MILKY, milky},
                                       std::pair{KV_GFX_BACKGROUND_MODE_WHITE, white}}) {
        SCOPED_TRACE(mode);
        ViewImagePtr image = raster({.mode = mode});
        ASSERT_TRUE(image);
        // The photograph covers raster 21–60 by 21–50. These points are its top-left corner, its
        // middle and its bottom-right corner.
        for (auto [x, y] : {std::pair{21, 21}, {40, 36}, {60, 50}})
            EXPECT_TRUE(near(pixel(image.get(), x, y), inside, 3)) << x << "," << y;
        // Band lines at the inner edges of the sides, frame and mount bands,
        // white bands between them, whatever the mode.
        for (int x : {10, 15, 20, 61, 66, 71})
            EXPECT_EQ(pixel(image.get(), x, 36), black) << x;
        for (int x : {5, 13, 18, 63, 68, 77})
            EXPECT_EQ(pixel(image.get(), x, 36), white) << x;
        // The frame lines around the drawing stop at the corner squares.
        EXPECT_EQ(pixel(image.get(), 40, 0), black);
        EXPECT_EQ(pixel(image.get(), 0, 36), black);
        EXPECT_EQ(pixel(image.get(), 81, 36), black);
        EXPECT_EQ(pixel(image.get(), 40, 71), black);
        EXPECT_EQ(pixel(image.get(), 3, 3), white);
        EXPECT_EQ(pixel(image.get(), 0, 0), white);
    }
}

TEST_F(BandedView, MarksStayOffTheFrameLinesAndCornerSquares)
{
    KvMarkAppearance* mark = scene.add_mark(0xFF0000);
    KvFigure* figure = kv_figure_new();
    figure->kind = KV_FIGURE_KIND_RECTANGLE;
    figure->pattern_number = 1;  // a tint of red at alpha 0.6
    figure->pattern_level = 2;
    kv_figure_add_point(figure, kv_point_new(-20, -20));
    // The rectangle from (-20, -20) to (100, 100) covers the whole view and reaches beyond it.
    kv_figure_add_point(figure, kv_point_new(100, 100));
    kv_mark_appearance_add_figure(mark, figure);

    ViewImagePtr image = raster();
    ASSERT_TRUE(image);
    // Blends red at alpha 0.6 over the colour beneath: each channel is 0.6 × (255 for red, else 0)
    // plus 0.4 × the channel underneath.
    auto tinted = [](guint32 under) {
        guint32 out = 0;
        for (int shift : {16, 8, 0}) {
            const double top = shift == 16 ? 255 : 0;
            out |= guint32(std::lround(0.6 * top + 0.4 * channel(under, shift))) << shift;
        }
        return out;
    };
    EXPECT_TRUE(near(pixel(image.get(), 40, 36), tinted(photo), 3));
    // The tint covers the band lines inside the view. The frame line pixels, (3, 3) and the
    // bottom-right corner square at (78, 68) stay untouched.
    EXPECT_TRUE(near(pixel(image.get(), 10, 36), tinted(black), 1));  // over the band lines
    EXPECT_EQ(pixel(image.get(), 40, 0), black);
    EXPECT_EQ(pixel(image.get(), 0, 36), black);
    EXPECT_EQ(pixel(image.get(), 3, 3), white);
    EXPECT_EQ(pixel(image.get(), 78, 68), white);

    ViewImagePtr hidden = raster({.hide_all_marks = 1});
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(near(pixel(hidden.get(), 40, 36), photo, 3));
}

TEST_F(BandedView, OverlappingCloseUpsAreVeiledOnce)
{
    scene.add_closeup(22, 22, 20, 15);  // raster 23-43 x 23-38
    scene.add_closeup(32, 27, 20, 15);  // raster 33-53 x 28-43
    ViewImagePtr image = raster();
    ASSERT_TRUE(image);
    // (40, 36) lies in both close-ups, (25, 25) only in the first and (50, 41) only in the second.
    // Equal values show that the overlap is veiled once, to the same colour as milky mode.
    const guint32 both = pixel(image.get(), 40, 36);
    const guint32 first = pixel(image.get(), 25, 25);
    const guint32 second = pixel(image.get(), 50, 41);
    EXPECT_TRUE(near(both, first, 1));
    EXPECT_TRUE(near(both, second, 1));
    EXPECT_TRUE(near(both, 0x8FAFDF, 3));
    // Column 22 is just left of the first close-up's raster columns 23–43, on its frame line.
    EXPECT_EQ(pixel(image.get(), 22, 30), black);  // the first one's frame

    ViewImagePtr hidden = raster({.hide_closeups = 1});
    ASSERT_TRUE(hidden);
    EXPECT_TRUE(near(pixel(hidden.get(), 40, 36), photo, 3));
    // Hiding close-ups removes both their veil and their frame lines.
    EXPECT_TRUE(near(pixel(hidden.get(), 22, 30), photo, 3));
}

// The height of the red pixels.
int red_height(const KvGfxViewImage* image)
{
    // Tracks the topmost and bottommost strongly red, weakly green pixel, and counts every row
    // from one to the other.
    int top = image->height, bottom = -1;
    for (int y = 0; y < image->height; y++) {
        for (int x = 0; x < image->width; x++) {
            const guint32 p = pixel(image, x, y);
            if (channel(p, 16) > 0xC0 && channel(p, 8) < 0x40) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return bottom - top + 1;
}

TEST(GfxViewRaster, CloseUpsFillTheBoxAndZoomTheFont)
{
    kvtest::ViewFont font;
    Scene scene(kv_image_new(nullptr, 0, 200, 100), 0, 0, 0);
    scene.add_mark_with_id(100, 52);
    const KvCloseup* closeup = scene.add_closeup(75, 40, 50, 25);
    // White mode plus hidden close-ups leaves the red label as the only red. The zoomed choices
    // keep both and add the close-up.
    const Scene::Choices whole_view{.hide_closeups = 1, .mode = KV_GFX_BACKGROUND_MODE_WHITE};
    Scene::Choices zoomed = whole_view;
    zoomed.closeup = closeup;

    ViewImagePtr view = scene.raster(200, 200, 288, whole_view);
    ViewImagePtr zoom = scene.raster(200, 200, 288, zoomed);
    ASSERT_TRUE(view && zoom) << kv_error_get();
    // 200 points at 288 dpi is 800 pixels. The 50 x 25 close-up, like the 200 x 100 view, fills
    // that width, giving 402 rows with frame lines.
    EXPECT_EQ(zoom->width, 800);
    EXPECT_EQ(zoom->height, 402);
    // At 72 / 288 = 0.25 points a pixel, 800 pixels draw 200 points.
    EXPECT_DOUBLE_EQ(kv_gfx_view_get_draw_width(zoom.get()), 200);
    // The close-up is four times as large as in the whole view, and so is
    // the label.
    const double ratio = double(red_height(zoom.get())) / red_height(view.get());
    EXPECT_NEAR(ratio, 4, 0.5) << red_height(zoom.get()) << " / " << red_height(view.get());
}

TEST(GfxViewRaster, CloseUpsZoomedPastWhatFontsRenderStillPrint)
{
    kvtest::ViewFont font;
    Scene scene(kv_image_new(nullptr, 0, 6000, 6000), 0, 0, 0);
    KvMarkAppearance* mark = scene.add_mark_with_id(100, 50);
    KvFigure* line = kvtest::figure_of(KV_FIGURE_KIND_LINE, {{60, 50.5}, {140, 50.5}});
    line->line_type = KV_GFX_LINE_TYPE_DASHED;
    kv_mark_appearance_add_figure(mark, line);
    const KvCloseup* closeup = scene.add_closeup(100, 50, 1, 1);
    Scene::Choices zoomed{.mode = KV_GFX_BACKGROUND_MODE_WHITE};
    zoomed.closeup = closeup;
    // 827 pixels for one of the view: the label's font would be 80,000
    // pixels, and the line reaches 33,000 pixels out on either side.
    ViewImagePtr raster = scene.raster(200, 200, 300, zoomed);
    ASSERT_TRUE(raster) << kv_error_get();
    ASSERT_EQ(raster->width, 833);
    // The font face must still be usable after drawing a label at this zoom.
    EXPECT_EQ(cairo_font_face_status(font.face()), CAIRO_STATUS_SUCCESS);
    // Dashes of 12.5 pixels and gaps as long across the line, pink under
    // the close-up's veil.
    auto inked = [&](int x) { return channel(pixel(raster.get(), x, 416), 8) < 0xC0; };
    int dashes = 0;
    for (int x = 1; x < raster->width; x++)
        dashes += !inked(x - 1) && inked(x);
    // Each dash of 12.5 pixels and its gap make 25 pixels, so about 827 / 25 dashes start across
    // the row.
    EXPECT_NEAR(dashes, 827 / 25.0, 1);
}

TEST(GfxViewRaster, DrawsAtItsPositionInPoints)
{
    Scene scene(kv_image_new(nullptr, 0, 30, 20), 0, 0, 0);
    ViewImagePtr image = scene.raster(32, 22, 72, {.mode = KV_GFX_BACKGROUND_MODE_WHITE});
    ASSERT_TRUE(image);
    // 32 x 22 points at 72 dpi is 32 x 22 pixels, one point each.
    ASSERT_EQ(image->points_per_pixel, 1);
    kvtest::Canvas canvas(100, 100, 2.0);  // two device pixels a point
    cairo_set_fill_rule(canvas.cr(), CAIRO_FILL_RULE_EVEN_ODD);
    kv_gfx_view_draw_image(canvas.cr(), 20, 30, image.get());
    // Drawing must leave the context's fill rule as it found it.
    EXPECT_EQ(cairo_get_fill_rule(canvas.cr()), CAIRO_FILL_RULE_EVEN_ODD);
    // The frame lines bound the ink: 32 x 22 points at (20, 30).
    const kvtest::Canvas::Probe ink = canvas.probe_all();
    // With two device pixels a point, (20, 30) and 32 x 22 points become (40, 60) and 64 x 44
    // device pixels.
    EXPECT_EQ(ink.bounds.x, 40);
    EXPECT_EQ(ink.bounds.y, 60);
    EXPECT_EQ(ink.bounds.width, 64);
    EXPECT_EQ(ink.bounds.height, 44);
    EXPECT_LT(ink.darkest, 0x80);
    // (70, 80) is inside the raster, where the white background shows between the frame lines.
    EXPECT_EQ(canvas.pixel(70, 80), white);
}

// Stream callback for the PDF surface: it appends each chunk to the std::string passed as closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string pdf_of(const KvGfxViewImage* image)
{
    std::string pdf;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, 200, 200);
    cairo_t* cr = cairo_create(surface);
    kv_gfx_view_draw_image(cr, 10, 10, image);
    cairo_destroy(cr);
    // Finishing the surface writes the rest of the PDF into the string before it is returned.
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    return pdf;
}

TEST_F(BandedView, JpegDataIsEmbeddedInPdfOutput)
{
    ViewImagePtr image = raster();
    ASSERT_TRUE(image);
    // Without generated JPEG data, the PDF uses no DCT-encoded image.
    EXPECT_EQ(pdf_of(image.get()).find("/DCTDecode"), std::string::npos);

    ASSERT_TRUE(kv_gfx_view_generate_jpeg_data(image.get(), 85)) << kv_error_get();
    const unsigned char* data = nullptr;
    unsigned long length = 0;
    // Generating the data attaches it to the surface as JPEG mime data, which the PDF surface then
    // embeds as it stands.
    cairo_surface_get_mime_data(image->surface, CAIRO_MIME_TYPE_JPEG, &data, &length);
    ASSERT_GT(length, 100u);
    EXPECT_EQ(data[0], 0xFF);
    EXPECT_EQ(data[1], 0xD8);
    const std::string jpeg(reinterpret_cast<const char*>(data), length);
    gint32 width = 0, height = 0;
    // Decoding the attached data gives back the raster's 82 x 72 size.
    kv::GPtr<guint32> decoded(kv_jpeg_decompress_from_memory(data, length, &width, &height));
    EXPECT_EQ(width, 82);
    EXPECT_EQ(height, 72);

    const std::string pdf = pdf_of(image.get());
    EXPECT_NE(pdf.find("/DCTDecode"), std::string::npos);
    EXPECT_NE(pdf.find(jpeg), std::string::npos);
    // The raster may go before the document is finished.
    std::string late;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &late, 200, 200);
    cairo_t* cr = cairo_create(surface);
    kv_gfx_view_draw_image(cr, 10, 10, image.get());
    // The image is freed while the context still draws into the PDF. Finding the JPEG in the
    // finished output shows that the surface and its data outlive the KvGfxViewImage.
    image.reset();
    kv_gfx_view_free_image(nullptr);  // a no-op, like g_free
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    cairo_surface_destroy(surface);
    EXPECT_NE(late.find(jpeg), std::string::npos);
}

}  // namespace
