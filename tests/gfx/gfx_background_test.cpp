#include "gfx/gfx_background.h"

#include "gfx/gfx.h"
#include "gfx/gfx_pattern.h"
#include "gfx/gfx_test_helpers.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/model_test_helpers.h"
#include "model/object_file_test_helpers.h"
#include "model/tag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::Canvas;
using kvtest::channel;

using BackgroundPtr = kvtest::Owner<KvGfxBackground, kv_gfx_background_free>;

constexpr guint32 white = 0xFFFFFF;
constexpr guint32 black = 0x000000;

// An image whose red channel is 2x and green 4y (modulo 256), blue 0x40.
struct Gradient {
    int width;
    int height;
    std::vector<guint32> pixels;

    Gradient(int w, int h) : width(w), height(h), pixels(size_t(w) * h)
    {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                pixels[size_t(y) * w + x] = 0xFF000000 | guint32(2 * x & 0xFF) << 16 | guint32(4 * y & 0xFF) << 8 | 0x40;
    }
};

// A view of the image with the three bands around it.
struct Framing {
    int sides = 0;
    int frame = 0;
    int mount = 0;
    int bands() const { return sides + frame + mount; }
};

struct Placement {
    int area_x, area_y, area_width, area_height;
    int origin_x, origin_y;
    int drawn_width, drawn_height;
};

BackgroundPtr make(const Placement& p, const Gradient* image, int image_width, int image_height, const Framing& f,
                   int mode = KV_GFX_BACKGROUND_MODE_NORMAL, double line_width = 1)
{
    return BackgroundPtr(kv_gfx_background_init(
        p.area_x, p.area_y, p.area_width, p.area_height, p.origin_x, p.origin_y, p.drawn_width, p.drawn_height,
        image_width + 2 * f.bands(), image_height + 2 * f.bands(), image ? image->pixels.data() : nullptr, f.sides,
        f.frame, f.mount, mode, line_width));
}

BackgroundPtr make(const Placement& p, const Gradient& image, const Framing& f = {},
                   int mode = KV_GFX_BACKGROUND_MODE_NORMAL, double line_width = 1)
{
    return make(p, &image, image.width, image.height, f, mode, line_width);
}

void fill_all(const Canvas& canvas, const KvGfxBackground* background)
{
    cairo_rectangle(canvas.cr(), 0, 0, canvas.device_width(), canvas.device_height());
    kv_gfx_background_fill(canvas.cr(), background, 0);
}

// The part of the image the pattern wraps, in image pixels.
struct Wrapped {
    long column, row;
    int width, height, stride;
    cairo_extend_t extend;
};

Wrapped wrapped(const KvGfxBackground* background, const Gradient& image)
{
    cairo_surface_t* surface = nullptr;
    EXPECT_EQ(cairo_pattern_get_surface(background->pattern, &surface), CAIRO_STATUS_SUCCESS);
    const auto* first = reinterpret_cast<const guint32*>(cairo_image_surface_get_data(surface));
    const long offset = long(first - image.pixels.data());
    return {offset % image.width,
            offset / image.width,
            cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface),
            cairo_image_surface_get_stride(surface),
            cairo_pattern_get_extend(background->pattern)};
}

TEST(GfxBackground, ScalesBandsAndPlacesTheImageFrameAndView)
{
    const Gradient image(200, 100);
    // View 240 x 140 drawn twice as large: k = 2.
    auto bg = make({0, 0, 480, 280, 0, 0, 480, 280}, image, {10, 5, 5}, KV_GFX_BACKGROUND_MODE_NORMAL, 2);
    EXPECT_EQ(bg->sides, 20);
    EXPECT_EQ(bg->frame, 10);
    EXPECT_EQ(bg->mount, 10);
    EXPECT_EQ(bg->view_x, 0);
    EXPECT_EQ(bg->view_y, 0);
    EXPECT_EQ((std::vector<double>{bg->frame_x, bg->frame_y, bg->frame_width, bg->frame_height}),
              (std::vector<double>{-2, -2, 484, 284}));
    EXPECT_EQ((std::vector<int>{bg->image_x, bg->image_y, bg->image_width, bg->image_height}),
              (std::vector<int>{40, 40, 400, 200}));
    EXPECT_NE(bg->pattern, nullptr);
    kv_gfx_background_free(nullptr);  // a no-op, like g_free

    // An area wider than what is left of the view is limited to it; the
    // view moves by the origin; k averages both axes and rounds.
    auto moved = make({10, 20, 1000, 1000, 100, 50, 360, 210}, image, {10, 5, 5});
    EXPECT_EQ(moved->view_x, -90);
    EXPECT_EQ(moved->view_y, -30);
    EXPECT_EQ(moved->frame_width, 260 + 2);
    EXPECT_EQ(moved->frame_height, 160 + 2);
    EXPECT_EQ(moved->sides, 15);  // k = 1.5
    EXPECT_EQ(moved->frame, 8);   // 7.5 rounds up
}

TEST(GfxBackground, AnAreaInsideTheSidesBandMakesNoPatternAndPaintsOnlyBandsAndLines)
{
    const Gradient image(100, 60);
    // The view is 140 x 100; the area is the top-left part of the sides band.
    auto bg = make({0, 0, 15, 8, 0, 0, 140, 100}, image, {10, 5, 5});
    EXPECT_EQ(bg->pattern, nullptr);
    EXPECT_EQ(bg->image_width, 0);
    EXPECT_EQ(bg->image_height, 0);

    Canvas canvas(40, 40);
    kv_gfx_set_color_rgb(canvas.cr(), 0x808080);
    cairo_paint(canvas.cr());
    fill_all(canvas, bg.get());
    // White band, the black line at the inner edge of the sides band, and
    // the corner square left as it was.
    EXPECT_EQ(canvas.pixel(12, 3), white);
    EXPECT_EQ(canvas.pixel(9, 3), black);
    EXPECT_EQ(canvas.pixel(3, 3), 0x808080u);
    // Nothing outside the frame lines.
    EXPECT_EQ(canvas.pixel(30, 30), 0x808080u);
}

TEST(GfxBackground, WithoutBandsOnlyTheFrameLinesAndTheImageAreDrawn)
{
    const Gradient image(40, 30);
    auto bg = make({5, 5, 40, 30, 0, 0, 40, 30}, image);
    Canvas canvas(50, 40);
    fill_all(canvas, bg.get());
    EXPECT_EQ(canvas.pixel(4, 20), black);
    EXPECT_EQ(canvas.pixel(45, 20), black);
    EXPECT_EQ(canvas.pixel(20, 4), black);
    EXPECT_EQ(canvas.pixel(20, 35), black);
    // Inside, the image itself: image pixel (x, y) at device (x + 5, y + 5).
    int dark = 0;
    for (int y = 5; y < 35; y++) {
        for (int x = 5; x < 45; x++) {
            const guint32 p = canvas.pixel(x, y);
            dark += p == black;
            EXPECT_NEAR(channel(p, 16), 2 * (x - 5), 1) << x << "," << y;
            EXPECT_NEAR(channel(p, 8), 4 * (y - 5), 1) << x << "," << y;
        }
    }
    EXPECT_EQ(dark, 0);
    // Outside the frame lines nothing is painted.
    EXPECT_EQ(canvas.pixel(2, 2), white);
}

TEST(GfxBackground, ModesVeilOrLeaveOutOnlyTheImage)
{
    const Gradient image(40, 30);
    struct Case {
        int mode;
        const Gradient* pixels;
        bool pattern;
    };
    for (const Case& c : {Case{KV_GFX_BACKGROUND_MODE_NORMAL, &image, true},
                          Case{KV_GFX_BACKGROUND_MODE_MILKY, &image, true},
                          Case{KV_GFX_BACKGROUND_MODE_WHITE, &image, false},
                          Case{KV_GFX_BACKGROUND_MODE_NORMAL, nullptr, false}}) {
        SCOPED_TRACE(c.mode);
        auto bg = make({0, 0, 60, 50, 0, 0, 60, 50}, c.pixels, 40, 30, {5, 3, 2}, c.mode);
        EXPECT_EQ(bg->pattern != nullptr, c.pattern);
        Canvas canvas(60, 50);
        fill_all(canvas, bg.get());
        const guint32 p = canvas.pixel(30, 20);  // image pixel (20, 10): 40, 40, 40
        if (!c.pattern) {
            EXPECT_EQ(p, white);
        } else if (c.mode == KV_GFX_BACKGROUND_MODE_MILKY) {
            EXPECT_NEAR(channel(p, 16), (40 + 255) / 2, 2);
            EXPECT_NEAR(channel(p, 8), (40 + 255) / 2, 2);
            EXPECT_NEAR(channel(p, 0), (0x40 + 255) / 2, 2);
        } else {
            EXPECT_NEAR(channel(p, 16), 40, 1);
            EXPECT_NEAR(channel(p, 8), 40, 1);
        }
        // The bands and their lines are never veiled.
        EXPECT_EQ(canvas.pixel(6, 25), white);   // frame band
        EXPECT_EQ(canvas.pixel(4, 25), black);   // sides band's inner edge
        EXPECT_EQ(canvas.pixel(7, 25), black);   // frame band's inner edge
        EXPECT_EQ(canvas.pixel(9, 25), black);   // around the image
    }
}

TEST(GfxBackground, KnockOutsOnTheImageOrAcrossTheBandsRepaintTheSamePicture)
{
    const Gradient image(40, 30);
    for (int mode : {KV_GFX_BACKGROUND_MODE_NORMAL, KV_GFX_BACKGROUND_MODE_MILKY, KV_GFX_BACKGROUND_MODE_WHITE}) {
        SCOPED_TRACE(mode);
        auto bg = make({0, 0, 60, 50, 0, 0, 60, 50}, image, {5, 3, 2}, mode);
        Canvas whole(60, 50);
        fill_all(whole, bg.get());
        Canvas knocked(60, 50);
        kv_gfx_set_color_rgb(knocked.cr(), 0xFF0000);
        cairo_paint(knocked.cr());
        // On the image alone, and from the image across the bands.
        const KvRectangle boxes[] = {{15, 15, 20, 10}, {2, 30, 30, 12}};
        for (const KvRectangle& b : boxes) {
            cairo_rectangle(knocked.cr(), b.x, b.y, b.width, b.height);
            kv_gfx_background_fill(knocked.cr(), bg.get(), 0);
            for (int y = b.y; y < b.y + b.height; y++)
                for (int x = b.x; x < b.x + b.width; x++)
                    ASSERT_EQ(knocked.pixel(x, y), whole.pixel(x, y)) << x << "," << y;
        }
        EXPECT_EQ(knocked.pixel(40, 5), 0xFF0000u);
    }
}

TEST(GfxBackground, CutImagesMatchTheWholeImagePixelForPixel)
{
    const Gradient image(100, 50);
    // The whole view drawn at twice its size, then parts of it.
    Canvas whole(200, 100);
    fill_all(whole, make({0, 0, 200, 100, 0, 0, 200, 100}, image).get());
    // The origin is the view position at the area's corner.
    const Placement parts[] = {
        {60, 30, 50, 40, 60, 30, 200, 100},    // inside
        {0, 0, 37, 23, 0, 0, 200, 100},        // at the top-left edges
        {150, 61, 50, 39, 150, 61, 200, 100},  // at the bottom-right edges
        {199, 0, 1, 100, 199, 0, 200, 100},    // a sliver at the right
    };
    for (const Placement& p : parts) {
        SCOPED_TRACE(std::to_string(p.area_x) + "," + std::to_string(p.area_y));
        Canvas part(200, 100);
        fill_all(part, make(p, image).get());
        for (int y = p.area_y; y < p.area_y + p.area_height; y++) {
            for (int x = p.area_x; x < p.area_x + p.area_width; x++) {
                const guint32 a = whole.pixel(x, y);
                const guint32 b = part.pixel(x, y);
                ASSERT_NEAR(channel(a, 16), channel(b, 16), 1) << x << "," << y;
                ASSERT_NEAR(channel(a, 8), channel(b, 8), 1) << x << "," << y;
            }
        }
    }
}

TEST(GfxBackground, TheOriginScrollsTheImage)
{
    const Gradient image(100, 50);
    // Drawn 200 x 100, scrolled to (100, 20): device (x, y) shows image
    // ((x + 100) / 2, (y + 20) / 2).
    auto bg = make({0, 0, 60, 40, 100, 20, 200, 100}, image);
    Canvas canvas(61, 41);
    fill_all(canvas, bg.get());
    for (int y : {0, 13, 39}) {
        for (int x : {0, 10, 31, 59}) {
            const double image_x = (x + 0.5 + 100) / 2 - 0.5;
            const double image_y = (y + 0.5 + 20) / 2 - 0.5;
            EXPECT_NEAR(channel(canvas.pixel(x, y), 16), 2 * image_x, 1.5) << x << "," << y;
            EXPECT_NEAR(channel(canvas.pixel(x, y), 8), 4 * image_y, 2.5) << x << "," << y;
        }
    }
}

TEST(GfxBackground, WrapsOnlyTheVisiblePartInsideTheImage)
{
    const Gradient image(300, 200);
    struct Case {
        Placement placement;
        cairo_extend_t extend;
    };
    const Case cases[] = {
        // Whole view.
        {{0, 0, 300, 200, 0, 0, 300, 200}, CAIRO_EXTEND_PAD},
        // Zoomed in, away from every edge: one spare pixel all round.
        {{0, 0, 100, 80, 400, 300, 1200, 800}, CAIRO_EXTEND_NONE},
        // Zoomed in at the right and bottom edges.
        {{0, 0, 100, 80, 1100, 720, 1200, 800}, CAIRO_EXTEND_PAD},
        {{0, 0, 37, 80, 1163, 300, 1200, 800}, CAIRO_EXTEND_PAD},
        {{0, 0, 100, 9, 400, 791, 1200, 800}, CAIRO_EXTEND_PAD},
        // Odd scales that do not divide evenly.
        {{0, 0, 97, 61, 613, 411, 917, 613}, CAIRO_EXTEND_NONE},
        {{0, 0, 97, 61, 820, 552, 917, 613}, CAIRO_EXTEND_PAD},
        {{0, 0, 7, 5, 1203, 797, 1210, 802}, CAIRO_EXTEND_PAD},
        // Shrunk.
        {{0, 0, 40, 30, 20, 30, 100, 67}, CAIRO_EXTEND_NONE},
    };
    for (const Case& c : cases) {
        const Placement& p = c.placement;
        SCOPED_TRACE(std::to_string(p.origin_x) + "," + std::to_string(p.origin_y) + " of "
                     + std::to_string(p.drawn_width) + "x" + std::to_string(p.drawn_height));
        auto bg = make(p, image);
        ASSERT_NE(bg->pattern, nullptr);
        const Wrapped w = wrapped(bg.get(), image);
        // A pointer into the caller's buffer with its row stride: no copy.
        EXPECT_EQ(w.stride, image.width * 4);
        EXPECT_GE(w.column, 0);
        EXPECT_GE(w.row, 0);
        EXPECT_LE(w.column + w.width, image.width);
        EXPECT_LE(w.row + w.height, image.height);
        EXPECT_EQ(w.extend, c.extend);
        // Only about the visible part.
        const double scale = double(p.drawn_width) / image.width;
        EXPECT_LE(w.width, p.area_width / scale + 4);
        EXPECT_LE(w.height, p.area_height / (double(p.drawn_height) / image.height) + 4);
        // Drawing reads nothing else.
        Canvas canvas(p.area_width, p.area_height);
        fill_all(canvas, bg.get());
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
    }
}

TEST(GfxBackground, FillsOnlyThePathInDeviceSpaceAndKeepsItWhenAsked)
{
    const Gradient image(40, 30);
    auto bg = make({0, 0, 40, 30, 0, 0, 40, 30}, image);
    Canvas canvas(40, 30);
    cairo_t* cr = canvas.cr();
    kv_gfx_set_color_rgb(cr, 0x0000FF);
    cairo_paint(cr);
    cairo_scale(cr, 2, 2);
    cairo_translate(cr, 2, 1);
    cairo_rectangle(cr, 3, 4, 5, 5);  // device (10, 10) to (20, 20)
    kv_gfx_background_fill(cr, bg.get(), 1);
    double x1, y1, x2, y2;
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    EXPECT_EQ((std::vector<double>{x1, y1, x2, y2}), (std::vector<double>{3, 4, 8, 9}));
    // The state is kept.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    EXPECT_EQ(matrix.xx, 2);
    EXPECT_EQ(matrix.x0, 4);
    kv_gfx_background_fill(cr, bg.get(), 0);
    EXPECT_FALSE(cairo_has_current_point(cr));
    cairo_path_extents(cr, &x1, &y1, &x2, &y2);
    EXPECT_EQ(x2 - x1, 0);

    EXPECT_NEAR(channel(canvas.pixel(15, 12), 16), 30, 1);
    EXPECT_NEAR(channel(canvas.pixel(15, 12), 8), 48, 1);
    EXPECT_EQ(canvas.pixel(9, 12), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(20, 12), 0x0000FFu);
    EXPECT_EQ(canvas.pixel(15, 20), 0x0000FFu);
}

TEST(GfxBackground, ClipsKeepMarksOffTheFrameLinesAndCornerSquares)
{
    const Gradient image(40, 30);
    auto bg = make({2, 2, 60, 50, 0, 0, 60, 50}, image, {5, 3, 2}, KV_GFX_BACKGROUND_MODE_NORMAL, 2);
    for (bool marks : {true, false}) {
        SCOPED_TRACE(marks ? "marks" : "close-ups");
        Canvas canvas(70, 60);
        cairo_t* cr = canvas.cr();
        cairo_scale(cr, 3, 3);  // clips are made in device space
        cairo_rectangle(cr, 10, 10, 1, 1);
        if (marks)
            kv_gfx_background_make_clip_for_marks(cr, bg.get());
        else
            kv_gfx_background_make_clip_for_closeups(cr, bg.get());
        EXPECT_FALSE(cairo_has_current_point(cr));
        cairo_matrix_t matrix;
        cairo_get_matrix(cr, &matrix);
        EXPECT_EQ(matrix.xx, 3);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        // The frame lines lie at 0-1 and 62-63; the corner squares are 5 x 5.
        EXPECT_EQ(canvas.pixel(1, 30), marks ? white : black);
        EXPECT_EQ(canvas.pixel(0, 30), marks ? white : black);
        EXPECT_EQ(canvas.pixel(3, 3), marks ? white : black);
        EXPECT_EQ(canvas.pixel(60, 50), marks ? white : black);
        EXPECT_EQ(canvas.pixel(8, 3), black);
        EXPECT_EQ(canvas.pixel(3, 8), black);
        EXPECT_EQ(canvas.pixel(30, 30), black);
        EXPECT_EQ(canvas.pixel(65, 30), white);
    }
}

TEST(GfxBackground, KnockOutsRepaintTheBackgroundUnderLabelsAndSymbols)
{
    const Gradient image(100, 60);
    auto bg = make({0, 0, 100, 60, 0, 0, 100, 60}, image);
    kvtest::ViewFont font;
    for (const KvGfxBackground* background : {static_cast<const KvGfxBackground*>(bg.get()),
                                              static_cast<const KvGfxBackground*>(nullptr)}) {
        SCOPED_TRACE(background ? "with background" : "without");
        Canvas canvas(100, 60);
        cairo_t* cr = canvas.cr();
        fill_all(canvas, bg.get());
        // An earlier mark, pure red over everything.
        kv_gfx_set_color_rgb(cr, 0xFF0000);
        cairo_paint(cr);
        kv_gfx_set_color_rgb(cr, 0x0000FF);
        KvRectangle hit;
        kv_gfx_draw_view_text(cr, 30, 30, "AB", 0, 0, 0, 0, 0, 20, 120, &hit, background);
        kv_gfx_draw_symbol(cr, 75, 30, 4, 0, 0, 20, nullptr, background);
        const int red = canvas.probe(hit, 0xFF0000).matching;
        // Around the symbol's square, inside its knock-out outline.
        const guint32 beside_symbol = canvas.pixel(66, 30);
        if (background) {
            EXPECT_EQ(red, 0);
            EXPECT_NEAR(channel(beside_symbol, 16), 2 * 66, 1);
        } else {
            EXPECT_GT(red, 20);
            EXPECT_EQ(beside_symbol, 0xFF0000u);
        }
    }
}

TEST(GfxBackground, KnockOutOfPatternedFiguresFollowsTheFigure)
{
    const Gradient image(100, 60);
    auto bg = make({0, 0, 100, 60, 0, 0, 100, 60}, image);
    Canvas canvas(100, 60);
    cairo_t* cr = canvas.cr();
    kv_gfx_set_color_rgb(cr, 0xFF0000);
    cairo_paint(cr);
    KvFigure* figure = kv_figure_new();
    figure->kind = KV_FIGURE_KIND_RECTANGLE;
    figure->line_type = KV_GFX_LINE_TYPE_NONE;
    figure->pattern_number = 2;
    kv_figure_add_point(figure, kv_point_new(20, 10));
    kv_figure_add_point(figure, kv_point_new(60, 50));
    EXPECT_TRUE(kv_gfx_draw_figure(cr, figure, 0x0000FF, 0, 1, 1, 0, 0, 120, 0, nullptr, 0, 0, 0, bg.get()));
    kv_figure_destroy(figure);
    int red_inside = 0, red_outside = 0, image_inside = 0;
    for (int y = 0; y < 60; y++) {
        for (int x = 0; x < 100; x++) {
            const guint32 p = canvas.pixel(x, y);
            const bool inside = x >= 21 && x < 59 && y >= 11 && y < 49;
            const bool outside = x < 19 || x > 61 || y < 9 || y > 51;
            red_inside += inside && p == 0xFF0000u;
            red_outside += outside && p == 0xFF0000u;
            image_inside += inside && std::abs(channel(p, 16) - 2 * x) <= 1 && channel(p, 0) == 0x40;
        }
    }
    EXPECT_EQ(red_inside, 0);
    EXPECT_GT(image_inside, 100);  // between the pattern's lines
    EXPECT_EQ(red_outside, 100 * 60 - 43 * 43);
}

// Marks of every kind of knock-out, spread over the whole view, bands
// included: ID labels (some with comment asterisks, some struck as erased),
// text tags, remark tags, symbols, and hatched, dotted and tinted figures.
struct KnockOutMarks {
    kvtest::ObjectFilePtr file{kv_object_file_new()};
    std::vector<kvtest::MarkPtr> marks;
    std::vector<kvtest::MarkAppearancePtr> appearances;

    KnockOutMarks(int view_width, int view_height)
    {
        for (int n = 0; n < 40; n++) {
            const double x = 6 + (n * 37) % (view_width - 12) + 0.3 * (n % 3);
            const double y = 6 + (n * 53) % (view_height - 12) + 0.45 * (n % 2);
            marks.emplace_back(kv_mark_new());
            marks.back()->item_id = n + 1;
            KvMarkAppearance* a = kv_mark_appearance_new(marks.back().get());
            appearances.emplace_back(a);
            a->color = n % 2 ? 0xD02020 : 0x2020D0;
            a->id_placed = 1;
            a->x = x + 14;
            a->y = y - 9;
            if (n % 3 == 0)
                kv_langstr_set_translation(&a->description, "en", "comment");
            KvFigure* figure = kvtest::figure_of(n % 2 ? KV_FIGURE_KIND_POLYGON : KV_FIGURE_KIND_ELLIPSE,
                                                 {{x, y}, {x + 31.5, y + 4}, {x + 20, y + 27.25}});
            figure->pattern_number = 1 + n % kv_gfx_pattern_get_count();
            figure->pattern_level = n % 3;
            kv_mark_appearance_add_figure(a, figure);
            kv_mark_appearance_add_symboltag(a, kv_symboltag_new(n % 8, x - 8, y + 12));
            kv_mark_appearance_add_texttag(a, kvtest::texttag_of("Tx", x + 5, y + 30));
            kv_mark_appearance_add_remarktag(a, kvtest::remarktag_of(x + 30, y + 22, {"A1", "B2"}));
        }
    }

    // As the view raster draws them.
    void draw(cairo_t* cr, const KvGfxBackground* clip, const KvGfxBackground* background, double scale_x,
              double scale_y, int origin_x, int origin_y) const
    {
        cairo_save(cr);
        kv_gfx_background_make_clip_for_marks(cr, clip);
        for (size_t n = 0; n < appearances.size(); n++) {
            EXPECT_TRUE(kv_gfx_draw_mark(cr, file.get(), appearances[n].get(), 0, n % 5 == 0, 0, scale_x, scale_y,
                                         origin_x, origin_y, 11.5, 120, background, 0));
        }
        cairo_restore(cr);
    }
};

TEST(GfxBackground, KnockOutsFromTheDeviceImageMatchSamplingThePhotographPixelForPixel)
{
    kvtest::ViewFont font;
    // A photograph with grain, so that any other sample shows.
    Gradient image(300, 200);
    guint32 seed = 7;
    for (guint32& p : image.pixels) {
        seed = seed * 1103515245 + 12345;
        p ^= seed >> 8 & 0x1F1F1F;
    }
    const Framing framing{10, 15, 5};
    const int view_width = image.width + 2 * framing.bands();
    const int view_height = image.height + 2 * framing.bands();
    const KnockOutMarks marks(view_width, view_height);
    struct Case {
        Placement placement;
        int mode;
        double line_width;
    };
    const Case cases[] = {
        // The whole view shrunk at odd scales, inside frame lines.
        {{2, 2, 251, 181, 0, 0, 251, 181}, KV_GFX_BACKGROUND_MODE_NORMAL, 2},
        {{0, 0, 217, 163, 0, 0, 217, 163}, KV_GFX_BACKGROUND_MODE_MILKY, 1},
        // Zoomed in away from the edges, and at the bottom-right edge.
        {{0, 0, 200, 150, 250, 170, 917, 683}, KV_GFX_BACKGROUND_MODE_NORMAL, 1},
        {{3, 3, 200, 150, 720, 536, 917, 683}, KV_GFX_BACKGROUND_MODE_MILKY, 3},
    };
    for (const cairo_format_t format : {CAIRO_FORMAT_RGB24, CAIRO_FORMAT_ARGB32})
    for (const Case& c : cases) {
        const Placement& p = c.placement;
        SCOPED_TRACE(std::to_string(p.drawn_width) + " at " + std::to_string(p.origin_x) + " mode "
                     + std::to_string(c.mode) + " format " + std::to_string(format));
        auto copied = make(p, &image, image.width, image.height, framing, c.mode, c.line_width);
        auto sampled = make(p, &image, image.width, image.height, framing, c.mode, c.line_width);
        ASSERT_NE(copied->device_image, nullptr);
        cairo_pattern_destroy(sampled->device_image);
        sampled->device_image = nullptr;
        const double scale_x = double(p.drawn_width) / view_width;
        const double scale_y = double(p.drawn_height) / view_height;
        const int width = p.area_x * 2 + p.area_width, height = p.area_y * 2 + p.area_height;
        auto paint = [&](const KvGfxBackground* background, const KvGfxBackground* knock_outs) {
            Canvas canvas(width, height, 1.0, format);
            fill_all(canvas, background);
            marks.draw(canvas.cr(), background, knock_outs, scale_x, scale_y, p.origin_x, p.origin_y);
            EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
            return canvas.snapshot();
        };
        // The background alone is the same picture.
        EXPECT_EQ(paint(copied.get(), nullptr), paint(sampled.get(), nullptr));
        const std::vector<unsigned char> expected = paint(sampled.get(), sampled.get());
        const std::vector<unsigned char> got = paint(copied.get(), copied.get());
        // The knock-outs show: without them the picture differs.
        ASSERT_NE(paint(sampled.get(), nullptr), expected);
        // Cairo fits the sampling transform to each fill's position, so a
        // sampled knock-out may stray by one level from the paint under it
        // in a few pixels; the copied ones repaint the paint exactly.
        ASSERT_EQ(got.size(), expected.size());
        int differing = 0, most = 0;
        for (size_t i = 0; i < got.size(); i++) {
            differing += got[i] != expected[i];
            most = std::max(most, std::abs(got[i] - expected[i]));
        }
        EXPECT_LE(most, 1);
        EXPECT_LE(differing, int(got.size() / 1000));
    }
}

// A knock-out with the whole of a pixel inside it gives that pixel back as
// the background paint left it, on the image and across bands and lines
// (the corner squares, where marks never go, aside).
TEST(GfxBackground, KnockOutsRepaintThePaintedBackgroundExactly)
{
    Gradient image(300, 200);
    const Framing framing{10, 15, 5};
    auto bg = make({2, 2, 251, 181, 0, 0, 251, 181}, &image, image.width, image.height, framing,
                   KV_GFX_BACKGROUND_MODE_MILKY, 2);
    ASSERT_NE(bg->device_image, nullptr);
    Canvas canvas(255, 185);
    fill_all(canvas, bg.get());
    const std::vector<unsigned char> painted = canvas.snapshot();
    kv_gfx_set_color_rgb(canvas.cr(), 0xFF0000);
    cairo_paint(canvas.cr());
    for (auto [x, y, w, h] : {std::array{0, 40, 40, 40}, {30, 17, 61, 13}, {100, 50, 97, 77}, {200, 100, 55, 30}}) {
        cairo_rectangle(canvas.cr(), x, y, w, h);
        kv_gfx_background_fill(canvas.cr(), bg.get(), 0);
    }
    const std::vector<unsigned char> knocked = canvas.snapshot();
    int red = 0, differing = 0;
    canvas.for_each_pixel(0, 0, 255, 185, [&](int x, int y, guint32 value) {
        const bool inside = (x < 40 && y >= 40 && y < 80) || (x >= 30 && x < 91 && y >= 17 && y < 30)
            || (x >= 100 && x < 197 && y >= 50 && y < 127) || (x >= 200 && y >= 100 && y < 130);
        const size_t at = (size_t(y) * 255 + x) * 4;
        if (!inside)
            red += value == 0xFF0000u;
        else
            differing += !std::equal(&knocked[at], &knocked[at] + 4, &painted[at]);
    });
    EXPECT_EQ(differing, 0);
    EXPECT_GT(red, 255 * 185 / 2);
}

}  // namespace
