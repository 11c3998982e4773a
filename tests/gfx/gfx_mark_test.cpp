/*
 * Tests the view drawing routines by drawing onto test canvases and reading back pixels and the
 * hit rectangles they report. It covers text labels in each look Looks can set, symbols, close-up
 * frames, whole marks, and approximate mark extents. Small helpers build a look, grow or compare
 * rectangles and turn them into text, so a failed comparison prints both sides. Most tests draw
 * into a fresh Canvas or GreyCanvas and count matching pixels. Far-away and oversized inputs go
 * through kvtest helpers that run the drawing in a child, and the tests expect zero rectangles and
 * an unchanged picture from them.
 */
#include "gfx/gfx.h"

#include "foundation/error.h"
#include "gfx/gfx_symbol.h"
#include "gfx/gfx_test_helpers.h"
#include "model/closeup.h"
#include "model/object_file_test_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using kvtest::Canvas;
using kvtest::channel;
using kvtest::source_of;

// Colours are 0xRRGGBB values, matched exactly against canvas pixels in the checks below.
constexpr guint32 red = 0xFF0000;
constexpr guint32 white = 0xFFFFFF;
constexpr guint32 black = 0x000000;
constexpr guint32 grey = 0x808080;

// A canvas painted grey, so that white drawing shows.
struct GreyCanvas : Canvas {
    // Paints the whole surface grey and then resets the source to black, so later drawing does not
    // inherit the grey.
    GreyCanvas(int width, int height) : Canvas(width, height)
    {
        kv_gfx_set_color_rgb(cr(), grey);
        cairo_paint(cr());
        cairo_set_source_rgb(cr(), 0, 0, 0);
    }
    // Pixels of each kind in a rectangle.
    struct Count {
        // lighter and darker compare only the channel at shift 8 with grey's 0x80, so one pixel
        // can count as black and darker at once. Pure red, whose channel there is 0, counts as
        // darker.
        int black = 0, white = 0, grey = 0, lighter = 0, darker = 0;
    };
    Count count(const KvRectangle& r) const
    {
        Count c;
        // Every pixel in the rectangle is visited once; each comparison adds 0 or 1 to its
        // counter.
        for_each_pixel(r.x, r.y, r.width, r.height, [&](int, int, guint32 p) {
            const int g = channel(p, 8);
            c.black += p == black;
            c.white += p == white;
            c.grey += p == grey;
            c.lighter += g > 0x80;
            c.darker += g < 0x80;
        });
        return c;
    }
};

// Each flag is passed as an int in the order kv_gfx_draw_view_text takes them: struck, boxed,
// halo, ghost, selected. Designated initialisers leave the rest at 0.
struct Looks {
    int struck = 0;
    int boxed = 0;
    int halo = 0;
    int ghost = 0;
    int selected = 0;
};

// Draws one label and returns the hit rectangle the routine wrote. The defaults are font size 20
// and line scale 120.
KvRectangle draw_text(const Canvas& canvas, double x, double y, const char* text, const Looks& looks = {},
                      double font_size = 20, int line_scale = 120)
{
    // Starting at -1 everywhere means a result of "0,0 0x0" shows that the routine cleared the
    // rectangle, not that it left it alone.
    KvRectangle hit{-1, -1, -1, -1};
    kv_gfx_draw_view_text(canvas.cr(), x, y, text, looks.struck, looks.boxed, looks.halo, looks.ghost,
                          looks.selected, font_size, line_scale, &hit, nullptr);
    return hit;
}

// Grows by d on every side, so width and height gain 2d. For example, grown({10, 10, 20, 20}, 3)
// gives 7,7 26x26.
KvRectangle grown(const KvRectangle& r, int d)
{
    return {r.x - d, r.y - d, r.width + 2 * d, r.height + 2 * d};
}

// Edges may coincide: a rectangle contains itself.
bool contains(const KvRectangle& outer, const KvRectangle& inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width
        && inner.y + inner.height <= outer.y + outer.height;
}

// Formats as "x,y wxh", for example "30,30 40x40". Comparing these strings makes failures show
// both rectangles.
std::string text_of(const KvRectangle& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x"
        + std::to_string(r.height);
}

class ViewLabel : public testing::Test {
protected:
    // Its face is checked after oversized draws to show that they leave the font usable.
    kvtest::ViewFont font;
};

TEST_F(ViewLabel, PlainLabelIsCentredOnItsPositionWithinItsHitRectangle)
{
    Canvas canvas(200, 100);
    kv_gfx_set_color_rgb(canvas.cr(), red);
    const KvRectangle hit = draw_text(canvas, 100, 50, "KAV");
    // bounds is the smallest rectangle around the inked pixels, so it measures the letters rather
    // than the hit area.
    const KvRectangle ink = canvas.probe_all().bounds;
    ASSERT_GT(ink.width, 20);
    EXPECT_TRUE(contains(hit, ink)) << text_of(hit) << " " << text_of(ink);
    // The hit rectangle may exceed the ink by at most 2 pixels in each direction.
    EXPECT_LE(hit.width - ink.width, 2);
    EXPECT_LE(hit.height - ink.height, 2);
    EXPECT_NEAR(ink.x + ink.width / 2.0, 100, 1.5);
    EXPECT_NEAR(ink.y + ink.height / 2.0, 50, 1.5);
    // Capitals of a 20-pixel font are about 14 pixels high.
    EXPECT_NEAR(ink.height, 14, 2);
    // The label is drawn in the caller's source colour, here exact red.
    EXPECT_GT(canvas.probe_all(red).matching, 30);
}

TEST_F(ViewLabel, HitRectanglesFollowTheLook)
{
    Canvas canvas(300, 100);
    const KvRectangle plain = draw_text(canvas, 150, 50, "M12");
    // At font size 20 that is 2 pixels of padding added on every side of the plain rectangle.
    const double padding = 2;  // font size / 10
    const KvRectangle boxed = draw_text(canvas, 150, 50, "M12", {.boxed = 1});
    EXPECT_NEAR(boxed.x, plain.x - padding, 1);
    EXPECT_NEAR(boxed.y, plain.y - padding, 1);
    EXPECT_NEAR(boxed.width, plain.width + 2 * padding, 1);
    EXPECT_NEAR(boxed.height, plain.height + 2 * padding, 1);

    struct Case {
        const char* name;
        Looks looks;
        KvRectangle expected;
    };
    // Halo and strike leave the plain rectangle as it is; selected and ghost add 3 pixels on every
    // side, whether or not the label is boxed.
    const Case cases[] = {
        {"halo", {.halo = 1}, plain},
        {"struck", {.struck = 1}, plain},
        {"selected", {.selected = 1}, grown(plain, 3)},
        {"ghost", {.ghost = 1}, grown(plain, 3)},
        {"boxed struck", {.struck = 1, .boxed = 1}, boxed},
        {"boxed selected", {.boxed = 1, .selected = 1}, grown(boxed, 3)},
        {"boxed ghost", {.boxed = 1, .ghost = 1}, grown(boxed, 3)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text_of(draw_text(canvas, 150, 50, "M12", c.looks)), text_of(c.expected)) << c.name;
}

TEST_F(ViewLabel, BoxedLabelIsABoxWithTheLettersCutOut)
{
    Canvas canvas(200, 100);
    kv_gfx_set_color_rgb(canvas.cr(), red);
    // Font size 30 makes the strokes wide enough to count the cut-out pixels.
    const KvRectangle hit = draw_text(canvas, 100, 50, "HW", {.boxed = 1}, 30);
    const KvRectangle ink = canvas.probe_all().bounds;
    EXPECT_TRUE(contains(hit, ink)) << text_of(hit) << " " << text_of(ink);
    EXPECT_LE(hit.width - ink.width, 2);
    const int area = hit.width * hit.height;
    const int coloured = canvas.probe(hit, red).matching;
    const int cut = canvas.probe(hit, white).matching;
    // More than a third of the hit area is box colour, and more than a tenth is the white canvas
    // showing through the letters.
    EXPECT_GT(coloured, area / 3);
    EXPECT_GT(cut, area / 10);
    // Between the letters' strokes the box shows: the middle row is mostly
    // colour, with gaps where strokes cut it.
    const int middle = hit.y + hit.height / 2;
    // The single middle row must still be over a quarter red, since the box shows between the
    // strokes.
    EXPECT_GT(canvas.probe(hit.x, middle, hit.width, 1, red).matching, hit.width / 4);
}

TEST_F(ViewLabel, StruckBoxedLabelLeavesABandEmptyAcrossTheText)
{
    Canvas canvas(200, 100);
    kv_gfx_set_color_rgb(canvas.cr(), red);
    const KvRectangle hit = draw_text(canvas, 100, 50, "HW", {.struck = 1, .boxed = 1}, 30);
    // The padding at font size 30 is a tenth of the font size.
    const int padding = 3;
    const int middle = hit.y + hit.height / 2;
    // Across the text box the band is empty; the padding beside it is not.
    EXPECT_EQ(canvas.probe(hit.x + padding + 1, middle, hit.width - 2 * padding - 2, 1).inked, 0);
    // One pixel in from each side, the box padding stays red at the band's height.
    EXPECT_EQ(canvas.pixel(hit.x + 1, middle), red);
    EXPECT_EQ(canvas.pixel(hit.x + hit.width - 2, middle), red);
    // Above and below the band the box is there.
    EXPECT_GT(canvas.probe(hit.x, hit.y + 3, hit.width, 1, red).matching, hit.width / 2);
}

TEST_F(ViewLabel, StruckPlainLabelHasABandAcrossItsLetters)
{
    Canvas plain(200, 100);
    Canvas struck(200, 100);
    kv_gfx_set_color_rgb(plain.cr(), red);
    kv_gfx_set_color_rgb(struck.cr(), red);
    // "I I" leaves most of the middle row empty in the plain label, so the strike band is what
    // fills it in the struck one.
    const KvRectangle hit = draw_text(plain, 100, 50, "I I", {}, 30);
    // Striking does not change the hit rectangle.
    EXPECT_EQ(text_of(draw_text(struck, 100, 50, "I I", {.struck = 1}, 30)), text_of(hit));
    const int middle = hit.y + hit.height / 2;
    EXPECT_LT(plain.probe(hit.x, middle, hit.width, 1, red).matching, hit.width / 2);
    // The whole middle row, except the first and last pixel, is red.
    EXPECT_EQ(struck.probe(hit.x + 1, middle, hit.width - 2, 1, red).matching, hit.width - 2);
}

TEST_F(ViewLabel, HaloLabelIsBlackLettersInALightHalo)
{
    GreyCanvas canvas(200, 100);
    // Line scale 300 is passed here instead of the default 120.
    const KvRectangle hit = draw_text(canvas, 100, 50, "E", {.halo = 1}, 30, 300);
    const GreyCanvas::Count c = canvas.count(grown(hit, 6));
    EXPECT_GT(c.black, 20);
    EXPECT_GT(c.lighter, 20);  // the halo, white at half strength
    // No pixel is fully white, because the halo is blended rather than opaque.
    EXPECT_EQ(c.white, 0);
    // The top 20 rows, well away from the label, keep all 200 × 20 = 4000 grey pixels.
    EXPECT_EQ(canvas.count({0, 0, 200, 20}).grey, 200 * 20);
}

TEST_F(ViewLabel, SelectedLabelIsWhiteOutlinedInBlack)
{
    // The look is checked both plain and boxed.
    for (int boxed : {0, 1}) {
        GreyCanvas canvas(200, 100);
        const KvRectangle hit = draw_text(canvas, 100, 50, "E", {.boxed = boxed, .selected = 1}, 30);
        const GreyCanvas::Count c = canvas.count(hit);
        EXPECT_GT(c.white, 20) << boxed;
        EXPECT_GT(c.black, 20) << boxed;
    }
}

TEST_F(ViewLabel, GhostLabelIsOnlyAnOutline)
{
    for (int boxed : {0, 1}) {
        GreyCanvas canvas(200, 100);
        const KvRectangle hit = draw_text(canvas, 100, 50, "EEE", {.boxed = boxed, .ghost = 1}, 30);
        // The inside of the text box keeps the picture; its edge is drawn
        // in black and white.
        EXPECT_EQ(canvas.count({hit.x + 8, hit.y + 8, hit.width - 16, hit.height - 16}).grey,
                  (hit.width - 16) * (hit.height - 16))
            << boxed;
        const GreyCanvas::Count edge = canvas.count(hit);
        // Both darker and lighter pixels exceed twice the width, which a one-sided outline around
        // the box would not reach.
        EXPECT_GT(edge.darker, 2 * hit.width) << boxed;
        EXPECT_GT(edge.lighter, 2 * hit.width) << boxed;
    }
}

TEST_F(ViewLabel, CallersStateStaysAndNothingBrokenIsDrawn)
{
    Canvas canvas(100, 100);
    cairo_t* cr = canvas.cr();
    kv_gfx_set_color_rgb(cr, red);
    // A line width of 9 stands apart from anything the label code might set, so any leftover
    // change would show.
    cairo_set_line_width(cr, 9);
    draw_text(canvas, 50, 50, "X", {.halo = 1});
    draw_text(canvas, 50, 50, "X", {.selected = 1});
    // After halo and selected labels the source must still be pure red.
    const kvtest::Rgba c = source_of(cr);
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g + c.b, 0);
    EXPECT_EQ(cairo_get_line_width(cr), 9);

    Canvas empty(100, 100);
    const auto before = empty.snapshot();
    // A null text, a zero size, a NaN position and an infinite size each return a zero rectangle,
    // leave the pixels as they were and leave the context free of errors.
    EXPECT_EQ(text_of(draw_text(empty, 50, 50, nullptr)), "0,0 0x0");
    EXPECT_EQ(text_of(draw_text(empty, 50, 50, "X", {}, 0)), "0,0 0x0");
    EXPECT_EQ(text_of(draw_text(empty, NAN, 50, "X")), "0,0 0x0");
    EXPECT_EQ(text_of(draw_text(empty, 50, 50, "X", {}, INFINITY)), "0,0 0x0");
    EXPECT_EQ(empty.snapshot(), before);
    EXPECT_EQ(cairo_status(empty.cr()), CAIRO_STATUS_SUCCESS);
}

TEST_F(ViewLabel, LabelsFarOutsideTheViewDrawNothing)
{
    const Looks looks[] = {{}, {.struck = 1}, {.struck = 1, .boxed = 1}, {.halo = 1}, {.ghost = 1}, {.selected = 1}};
    for (double v : kvtest::far_away_positions) {
        for (const Looks& look : looks) {
            SCOPED_TRACE(testing::Message() << v << " boxed " << look.boxed << " ghost " << look.ghost);
            // Each far value is tried as x, as y, and as the font size taken as its magnitude.
            for (auto [x, y, size] : {std::tuple{v, 50.0, 20.0}, {50.0, v, 20.0}, {50.0, 50.0, std::fabs(v)}}) {
                // The expected text is the hit rectangle's text followed by "none" for the canvas.
                EXPECT_EQ(kvtest::changes_in_child(100, 100,
                                                   [&](const Canvas& canvas) {
                                                       return text_of(draw_text(canvas, x, y, "C", look, size)) + " ";
                                                   }),
                          "0,0 0x0 none");
            }
        }
    }
}

TEST_F(ViewLabel, FontsLargerThanCanBeRenderedDrawNothingAndLeaveTheFontWhole)
{
    const Looks looks[] = {{}, {.struck = 1}, {.struck = 1, .boxed = 1}, {.halo = 1}, {.ghost = 1}, {.selected = 1}};
    // FreeType renders glyphs up to 65535 pixels; the size counts on the
    // device, twice the font size on a surface of scale 2.
    for (auto [size, scale] : {std::pair{65535.5, 1.0}, {65536.0, 1.0}, {1e6, 1.0}, {32768.0, 2.0}}) {
        for (const Looks& look : looks) {
            SCOPED_TRACE(testing::Message() << size << " at scale " << scale << " boxed " << look.boxed << " ghost "
                                            << look.ghost);
            Canvas canvas(100, 100, scale);
            const auto before = canvas.snapshot();
            EXPECT_EQ(text_of(draw_text(canvas, 50, 50, "C", look, size)), "0,0 0x0");
            EXPECT_EQ(canvas.snapshot(), before);
            EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
            // The shared font face must not be left in an error state by the failed size.
            EXPECT_EQ(cairo_font_face_status(font.face()), CAIRO_STATUS_SUCCESS);
            // What follows draws, labels too.
            EXPECT_GT(draw_text(canvas, 50, 50, "C").width, 5);
            EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
        }
    }
    // Just inside the limit, 65535 at scale 1 and 32767 at scale 2 (65534 on the device) still
    // draw, wider than half the size.
    for (auto [size, scale] : {std::pair{65535.0, 1.0}, {32767.0, 2.0}}) {
        Canvas canvas(100, 100, scale);
        EXPECT_GT(draw_text(canvas, 50, 50, "C", {}, size).width, size / 2) << size;
        EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS) << size;
    }
}

TEST_F(ViewLabel, Latin1TextIsDrawn)
{
    Canvas canvas(100, 100);
    // A single Latin-1 byte is passed, not UTF-8.
    const KvRectangle hit = draw_text(canvas, 50, 50, "\xC9");  // É
    EXPECT_GT(canvas.probe(hit).inked, 10);
    // The accent rises above a plain E.
    Canvas plain(100, 100);
    const KvRectangle e = draw_text(plain, 50, 50, "E");
    // The accent makes the label more than 2 pixels taller than a plain E.
    EXPECT_GT(hit.height, e.height + 2);
}

TEST(ViewLabelWithoutFont, FallsBackToAFontOfTheSystem)
{
    // A copy of the hooks is kept and set again after drawing, so later tests see the view font
    // hook again.
    const KvGuiHooks saved = *kv_gui_hooks_get();
    KvGuiHooks hooks = saved;
    // With no font face hook, the label must still come out in some system font, with ink and
    // width.
    hooks.get_view_font_face = nullptr;
    kv_gui_hooks_set(&hooks);
    Canvas canvas(100, 100);
    const KvRectangle hit = draw_text(canvas, 50, 50, "AB");
    kv_gui_hooks_set(&saved);
    EXPECT_GT(hit.width, 10);
    EXPECT_GT(canvas.probe(hit).inked, 10);
}

TEST(GfxDrawSymbol, SquareCoversItsShareOfTheSide)
{
    Canvas canvas(100, 100);
    kv_gfx_set_color_rgb(canvas.cr(), red);
    KvRectangle hit{};
    kv_gfx_draw_symbol(canvas.cr(), 50, 50, 4, 0, 0, 40, &hit, nullptr);
    // Symbol 4 at 50,50 with size 40 gets a hit rectangle of the size centred there: 50 − 20 = 30.
    EXPECT_EQ(text_of(hit), "30,30 40x40");
    // The unit square's (0.125, 0.125, 0.75, 0.75).
    const KvRectangle ink = canvas.probe_all().bounds;
    // 0.125 × 40 = 5 and 0.75 × 40 = 30, so the ink runs from 35 for 30 pixels.
    EXPECT_EQ(text_of(ink), "35,35 30x30");
    EXPECT_EQ(canvas.pixel(50, 50), red);

    kv_gfx_draw_symbol(canvas.cr(), 50.5, 50.5, 4, 0, 0, 10, &hit, nullptr);
    // At 50.5 with size 10 the edges fall at 45.5 and 55.5. The expected rectangle takes 45 and
    // 56, which is 11 wide.
    EXPECT_EQ(text_of(hit), "45,45 11x11");
    kv_gfx_draw_symbol(canvas.cr(), 50, 50, 4, 1, 0, 40, &hit, nullptr);
    // Ghost or selected adds 3 pixels on every side: 30 − 3 = 27 and 40 + 6 = 46.
    EXPECT_EQ(text_of(hit), "27,27 46x46");
    kv_gfx_draw_symbol(canvas.cr(), 50, 50, 4, 0, 1, 40, &hit, nullptr);
    EXPECT_EQ(text_of(hit), "27,27 46x46");
}

TEST(GfxDrawSymbol, GhostAndSelectedLooks)
{
    GreyCanvas ghost(100, 100);
    kv_gfx_draw_symbol(ghost.cr(), 50, 50, 5, 1, 0, 40, nullptr, nullptr);
    // A ghost symbol leaves its middle untouched; only its outline shows, in both darker and
    // lighter pixels.
    EXPECT_EQ(ghost.pixel(50, 50), grey);
    EXPECT_GT(ghost.count({0, 0, 100, 100}).darker, 60);
    EXPECT_GT(ghost.count({0, 0, 100, 100}).lighter, 60);

    GreyCanvas selected(100, 100);
    kv_gfx_draw_symbol(selected.cr(), 50, 50, 5, 0, 1, 40, nullptr, nullptr);
    EXPECT_EQ(selected.pixel(50, 50), white);
    // The black border around the disc of radius 0.41 × 40.
    EXPECT_EQ(selected.count({48, 32, 4, 2}).darker, 8);
}

TEST(GfxDrawSymbol, UnknownSymbolsAndEmptySizesDrawNothing)
{
    Canvas canvas(100, 100);
    const auto before = canvas.snapshot();
    // The test treats -1, 7 and 1000 as outside the symbols the routine knows.
    for (int symbol : {-1, 7, 1000})
        kv_gfx_draw_symbol(canvas.cr(), 50, 50, symbol, 0, 0, 40, nullptr, nullptr);
    // Zero, negative, NaN and infinite sizes draw nothing, and neither does a NaN position below,
    // with the context staying error-free.
    for (double size : {0.0, -5.0, double(NAN), double(INFINITY)})
        kv_gfx_draw_symbol(canvas.cr(), 50, 50, 4, 0, 0, size, nullptr, nullptr);
    kv_gfx_draw_symbol(canvas.cr(), NAN, 50, 4, 0, 0, 10, nullptr, nullptr);
    EXPECT_EQ(canvas.snapshot(), before);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
}

TEST(GfxDrawSymbol, SymbolsFarOutsideTheViewDrawNothing)
{
    for (double v : kvtest::far_away_positions) {
        for (auto [x, y, size] : {std::tuple{v, 50.0, 20.0}, {50.0, v, 20.0}, {50.0, 50.0, std::fabs(v)}}) {
            for (auto [ghost, selected] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
                SCOPED_TRACE(testing::Message() << x << "," << y << " size " << size << " ghost " << ghost);
                EXPECT_EQ(kvtest::changes_in_child(100, 100,
                                                   [&](const Canvas& canvas) {
                                                       KvRectangle hit{-1, -1, -1, -1};
                                                       // Every symbol index up to kv_gfx_symbol_get_count
                                                       // is drawn into the same hit rectangle, so the last
                                                       // one written must also be zero.
                                                       for (int symbol = 0; symbol < kv_gfx_symbol_get_count();
                                                            symbol++)
                                                           kv_gfx_draw_symbol(canvas.cr(), x, y, symbol, ghost,
                                                                              selected, size, &hit, nullptr);
                                                       return text_of(hit) + " ";
                                                   }),
                          "0,0 0x0 none");
            }
        }
    }
}

// An object file with letter IDs and its records, owned by the test.
struct Model {
    // Each test gets a new object file, released with the fixture.
    kvtest::ObjectFilePtr object_file{kv_object_file_new()};
};

// Takes the raw close-up from the kvtest helper into an owning pointer.
kvtest::CloseupPtr closeup_of(gint32 item_id, gint32 x, gint32 y, gint32 width, gint32 height)
{
    return kvtest::CloseupPtr(kvtest::closeup_of(item_id, x, y, width, height));
}

class Closeup : public ViewLabel {
protected:
    Model model;

    // The wrapper's parameter order differs from kv_gfx_draw_closeup's. It forwards no_asterisk,
    // the scales and the origin first, then a font size fixed at 12, the line scale, no_veil and
    // store.
    void draw(const Canvas& canvas, KvCloseup* closeup, int line_scale = 120, int no_veil = 0, int store = 0,
              int no_asterisk = 0, double scale_x = 1, double scale_y = 1, int origin_x = 0, int origin_y = 0)
    {
        kv_gfx_draw_closeup(canvas.cr(), model.object_file.get(), closeup, no_asterisk, scale_x, scale_y,
                            origin_x, origin_y, 12, line_scale, no_veil, store);
    }
};

TEST_F(Closeup, FrameLiesOutsideTheVeiledArea)
{
    kvtest::CloseupPtr closeup = closeup_of(5, 20, 20, 60, 40);
    GreyCanvas canvas(120, 100);
    draw(canvas, closeup.get());
    // The veil over grey lands halfway between 0x80 and 0xFF in the low byte, and a second point
    // at the far corner must match it exactly.
    const guint32 veiled = canvas.pixel(25, 25);
    EXPECT_NEAR(int(veiled & 0xFF), (0x80 + 0xFF) / 2, 2);
    EXPECT_EQ(veiled, canvas.pixel(78, 58));
    EXPECT_EQ(canvas.pixel(10, 10), grey);
    // A frame of 1 pixel at line scale 120 just outside.
    for (auto [x, y] : {std::pair{19, 30}, {80, 30}, {50, 19}, {50, 60}})
        EXPECT_EQ(canvas.pixel(x, y), black) << x << "," << y;
    for (auto [x, y] : {std::pair{18, 30}, {81, 30}, {50, 18}, {50, 61}})
        EXPECT_EQ(canvas.pixel(x, y), grey) << x << "," << y;
    // The first pixel inside the area is veiled, not frame.
    EXPECT_EQ(canvas.pixel(20, 30), veiled);
    // The label is drawn in the middle, black in a halo.
    EXPECT_GT(canvas.count({40, 30, 20, 20}).black, 5);

    // At line scale 300 the frame is 3 pixels.
    GreyCanvas printed(120, 100);
    draw(printed, closeup.get(), 300);
    // Line scale 300 widens the frame to three pixels, x 17 to 19, with 16 grey and 20 veiled.
    for (int x : {17, 18, 19})
        EXPECT_EQ(printed.pixel(x, 30), black) << x;
    EXPECT_EQ(printed.pixel(16, 30), grey);
    EXPECT_EQ(printed.pixel(20, 30), veiled);

    GreyCanvas unveiled(120, 100);
    // With no_veil set, the area keeps the picture but the frame is still drawn.
    draw(unveiled, closeup.get(), 120, 1);
    EXPECT_EQ(unveiled.pixel(25, 25), grey);
    EXPECT_EQ(unveiled.pixel(19, 30), black);
}

TEST_F(Closeup, HitRectangleIsTheAreaAndOnlyWhenAsked)
{
    kvtest::CloseupPtr closeup = closeup_of(5, 20, 20, 60, 40);
    Canvas canvas(200, 100);
    draw(canvas, closeup.get());
    // Without store the rectangle stays zero.
    EXPECT_EQ(text_of(closeup->rectangle), "0,0 0x0");
    draw(canvas, closeup.get(), 120, 0, 1);
    EXPECT_EQ(text_of(closeup->rectangle), "20,20 60x40");
    // Scaled and scrolled: left int(40.5) − 10, top int(10.5) − 5, right
    // int(160.5) − 10, bottom int(30.5) − 5.
    draw(canvas, closeup.get(), 120, 0, 1, 0, 2, 0.5, 10, 5);
    // Width 150 − 30 = 120 and height 25 − 5 = 20.
    EXPECT_EQ(text_of(closeup->rectangle), "30,5 120x20");
}

TEST_F(Closeup, CloseupsReachingFarOutsideTheViewDrawNothing)
{
    // View pixels, at scales 1 and 100.
    const KvRectangle areas[] = {
        {INT32_MAX, 0, 100, 100},          {0, 0, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {-2000000000, 10, 2000000040, 20}, {10, 10, 2000000000, 20},     {5000000, 10, 30, 30},
    };
    std::vector<std::pair<KvRectangle, double>> cases;
    for (const KvRectangle& area : areas) {
        cases.push_back({area, 1});
        cases.push_back({area, 100});
    }
    // Only the scale takes this one far out.
    cases.push_back({{50000, 10, 30, 30}, 100});
    for (const auto& [area, scale] : cases) {
        SCOPED_TRACE(text_of(area) + " at scale " + std::to_string(scale));
        EXPECT_EQ(kvtest::changes_in_child(100, 100,
                                           [&](const Canvas& canvas) {
                                               kvtest::CloseupPtr closeup =
                                                   closeup_of(5, area.x, area.y, area.width, area.height);
                                               // The rectangle path is set up and filled on its own
                                               // as well as drawn, so both must leave the canvas
                                               // unchanged.
                                               cairo_new_path(canvas.cr());
                                               kv_gfx_setup_closeup_rectangle(canvas.cr(), closeup.get(), scale,
                                                                              scale, 0, 0);
                                               cairo_fill(canvas.cr());
                                               draw(canvas, closeup.get(), 120, 0, 1, 0, scale, scale);
                                               return text_of(closeup->rectangle) + " ";
                                           }),
                  "0,0 0x0 none");
    }
    // One that only reaches beyond the canvas is drawn where it shows.
    kvtest::CloseupPtr wide = closeup_of(5, 60, 20, 4000000, 40);
    GreyCanvas canvas(100, 100);
    draw(canvas, wide.get(), 120, 0, 1);
    // The stored rectangle keeps its full width rather than being clipped.
    EXPECT_EQ(text_of(wide->rectangle), "60,20 4000000x40");
    // The frame shows at x 59 and the veil at x 90 inside the canvas.
    EXPECT_EQ(canvas.pixel(59, 30), black);
    EXPECT_NEAR(int(canvas.pixel(90, 30) & 0xFF), (0x80 + 0xFF) / 2, 2);
}

TEST_F(Closeup, LabelHasAnAsteriskOnlyForACommentShown)
{
    // No veil and no store; only the label's ink width is measured.
    auto label_width = [&](const KvLangstr* comment, int no_asterisk) {
        kvtest::CloseupPtr closeup = closeup_of(5, 0, 0, 200, 60);
        closeup->comment = kv_langstr_clone(comment);
        Canvas canvas(200, 60);
        draw(canvas, closeup.get(), 120, 1, 0, no_asterisk);
        return canvas.probe_all().bounds.width;
    };
    kvtest::LangstrPtr comment(kvtest::langstr("en", "cracked"));
    kvtest::LangstrPtr empty(kvtest::langstr("en", ""));
    const int bare = label_width(nullptr, 0);
    EXPECT_GT(bare, 3);
    // A shown comment adds an asterisk more than 4 pixels wide.
    EXPECT_GT(label_width(comment.get(), 0), bare + 4);
    EXPECT_EQ(label_width(comment.get(), 1), bare);
    // An empty comment counts as no comment.
    EXPECT_EQ(label_width(empty.get(), 0), bare);
}

// A mark with one appearance; the view's list owns neither here.
struct MarkFixture : ViewLabel {
    Model model;
    double font_size = 20;
    kvtest::MarkPtr mark{kv_mark_new()};
    // Declared after mark, so mark already exists when the appearance is made from it.
    kvtest::MarkAppearancePtr appearance{kv_mark_appearance_new(mark.get())};

    MarkFixture()
    {
        mark->item_id = 3;  // "C"
        appearance->color = red;
    }

    // Returns kv_gfx_draw_mark's result, nonzero on success. Scales are 1 and the origin 0; the
    // font size comes from the fixture.
    int draw(const Canvas& canvas, int erased = 0, int no_asterisk = 0, int store = 0, int dimmed = 0,
             int line_scale = 120)
    {
        return kv_gfx_draw_mark(canvas.cr(), model.object_file.get(), appearance.get(), dimmed, erased,
                                no_asterisk, 1, 1, 0, 0, font_size, line_scale, nullptr, store);
    }

    void place_id(double x, double y)
    {
        // Setting id_placed makes the label drawn at x, y.
        appearance->id_placed = 1;
        appearance->x = x;
        appearance->y = y;
    }

    void describe(const char* text) { kv_langstr_set_translation(&appearance->description, "en", text); }
};

class Mark : public MarkFixture {};

// The label of an ID as drawn alone.
KvRectangle id_label(const char* id, double x, double y, int struck, double font_size = 20)
{
    Canvas canvas(400, 400);
    return draw_text(canvas, x, y, id, {.struck = struck, .boxed = 1}, font_size);
}

TEST_F(Mark, DrawsFiguresLabelAndTagsInItsColour)
{
    // The rectangle runs from 20,20 to 60,60, so 20,40 lies on its left edge.
    kv_mark_appearance_add_figure(appearance.get(),
                                  kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{20, 20}, {60, 60}}));
    place_id(150, 40);
    kv_mark_appearance_add_symboltag(appearance.get(), kv_symboltag_new(4, 40, 150));
    kv_mark_appearance_add_texttag(appearance.get(), kvtest::texttag_of("Tx", 100, 150));
    kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(160, 150, {"A1", "B2"}));
    // A remark tag with no codes draws nothing: the rows from 170 down stay empty.
    kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(160, 180, {}));

    Canvas canvas(240, 220);
    ASSERT_TRUE(draw(canvas));
    EXPECT_EQ(canvas.pixel(20, 40), red);
    const KvRectangle label = id_label("C", 150, 40, 0);
    EXPECT_GT(canvas.probe(label, red).matching, label.width * label.height / 3);
    EXPECT_EQ(canvas.pixel(40, 150), red);
    EXPECT_GT(canvas.probe(85, 140, 30, 20, red).matching, 10);
    EXPECT_GT(canvas.probe(130, 140, 60, 20, red).matching, 10);
    EXPECT_EQ(canvas.probe(0, 170, 240, 50).inked, 0);
    // The source stays in the mark's colour.
    const kvtest::Rgba c = source_of(canvas.cr());
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g + c.b, 0);
}

TEST_F(Mark, HitRectanglesAreStoredOnlyWhenAsked)
{
    place_id(150, 40);
    KvSymboltag* symbol = kv_symboltag_new(4, 40, 150);
    kv_mark_appearance_add_symboltag(appearance.get(), symbol);
    KvTexttag* text = kvtest::texttag_of("Tx", 100, 150);
    kv_mark_appearance_add_texttag(appearance.get(), text);
    KvRemarktag* remark = kvtest::remarktag_of(160, 150, {"A1", "B2"});
    kv_mark_appearance_add_remarktag(appearance.get(), remark);
    KvRemarktag* no_codes = kvtest::remarktag_of(160, 180, {});
    // Preset so the test can show that without store it stays untouched, and with store a tag that
    // draws nothing gets a zero rectangle.
    no_codes->rectangle = {1, 2, 3, 4};
    kv_mark_appearance_add_remarktag(appearance.get(), no_codes);

    Canvas canvas(240, 220);
    ASSERT_TRUE(draw(canvas));
    for (const KvRectangle* r : {&mark->id_label_rectangle, &symbol->rectangle, &text->rectangle, &remark->rectangle})
        EXPECT_EQ(text_of(*r), "0,0 0x0");
    EXPECT_EQ(text_of(no_codes->rectangle), "1,2 3x4");

    ASSERT_TRUE(draw(canvas, 0, 0, 1));
    EXPECT_EQ(text_of(mark->id_label_rectangle), text_of(id_label("C", 150, 40, 0)));
    // Symbol 4 at 40,150 gets a box of the font size, 20, centred on its position.
    EXPECT_EQ(text_of(symbol->rectangle), "30,140 20x20");
    EXPECT_EQ(text_of(text->rectangle), text_of(draw_text(canvas, 100, 150, "Tx")));
    // The codes joined by "," without spaces.
    EXPECT_EQ(text_of(remark->rectangle), text_of(draw_text(canvas, 160, 150, "A1,B2")));
    EXPECT_EQ(text_of(no_codes->rectangle), "0,0 0x0");
}

TEST_F(Mark, AsteriskFollowsTheCommentBesideTheLabel)
{
    place_id(100, 50);
    const KvRectangle label = id_label("C", 100, 50, 0);
    // Font size 20: the asterisk starts 2 pixels right of and below the
    // label's corner and is about 8 pixels across.
    const KvRectangle asterisk{label.x + label.width + 2, label.y + 2, 8, 8};
    auto asterisk_ink = [&](int erased, int no_asterisk) {
        Canvas canvas(200, 100);
        EXPECT_TRUE(draw(canvas, erased, no_asterisk));
        return canvas.probe(asterisk, red).matching;
    };
    // Without a description there is no asterisk.
    EXPECT_EQ(asterisk_ink(0, 0), 0);
    describe("a scratch");
    EXPECT_GT(asterisk_ink(0, 0), 6);
    EXPECT_EQ(asterisk_ink(0, 1), 0);
    // Without a label there is nothing to stand beside.
    appearance->id_placed = 0;
    EXPECT_EQ(asterisk_ink(0, 0), 0);
}

TEST_F(Mark, ErasedMarkShowsItsIdStruckAtTheRemovalPosition)
{
    font_size = 40;
    place_id(100, 50);
    mark->removal_x = 60;
    mark->removal_y = 70;
    kv_mark_appearance_add_texttag(appearance.get(), kvtest::texttag_of("II", 150, 30));
    // Not placed for the removal: no label at all.
    Canvas unplaced(200, 100);
    ASSERT_TRUE(draw(unplaced, 1));
    EXPECT_EQ(unplaced.probe(0, 50, 200, 50).inked, 0);

    mark->removal_id_placed = 1;
    Canvas canvas(200, 100);
    ASSERT_TRUE(draw(canvas, 1, 0, 1));
    const KvRectangle label = id_label("C", 60, 70, 1, 40);
    EXPECT_EQ(text_of(mark->id_label_rectangle), text_of(label));
    // Erased, nothing is drawn at the current label position.
    EXPECT_EQ(canvas.probe(id_label("C", 100, 50, 0, 40), red).matching, 0);
    // The band across the label is empty; text tags are struck through.
    const int middle = label.y + label.height / 2;
    EXPECT_EQ(canvas.probe(label.x + 5, middle, label.width - 10, 1).inked, 0);
    // texttags_head->next is the first text tag. Its rectangle is filled because the last draw
    // stored.
    const KvRectangle text = appearance->texttags_head->next->rectangle;
    EXPECT_EQ(canvas.probe(text.x + 1, text.y + text.height / 2, text.width - 2, 1, red).matching, text.width - 2);

    // The asterisk follows the removal comment, or the description.
    const KvRectangle asterisk{label.x + label.width + 4, label.y + 4, 16, 16};
    EXPECT_EQ(canvas.probe(asterisk, red).matching, 0);
    kv_langstr_set_translation(&mark->removal_comment, "en", "gone");
    Canvas commented(200, 100);
    ASSERT_TRUE(draw(commented, 1));
    EXPECT_GT(commented.probe(asterisk, red).matching, 20);
    // A mark that is not erased has no removal comment to tell of.
    const KvRectangle current = id_label("C", 100, 50, 0, 40);
    Canvas not_erased(200, 100);
    ASSERT_TRUE(draw(not_erased, 0));
    EXPECT_EQ(not_erased.probe({current.x + current.width + 4, current.y + 4, 16, 16}, red).matching, 0);
    // Dropping the removal comment shows that, when erased, the description alone brings the
    // asterisk back.
    kv_langstr_free(mark->removal_comment);
    mark->removal_comment = nullptr;
    describe("a scratch");
    Canvas described(200, 100);
    ASSERT_TRUE(draw(described, 1));
    EXPECT_GT(described.probe(asterisk, red).matching, 20);
}

TEST_F(Mark, ItemsFarOutsideTheViewDrawNothingAndStoreNoHitRectangles)
{
    for (double v : kvtest::far_away_positions) {
        SCOPED_TRACE(v);
        // A new appearance for each far value, so figures and tags from earlier values don't pile
        // up. The mark's removal fields are set again each time.
        kvtest::MarkAppearancePtr far(kv_mark_appearance_new(mark.get()));
        far->color = red;
        kv_langstr_set_translation(&far->description, "en", "far away");
        far->id_placed = 1;
        far->x = v;
        far->y = 50;
        mark->removal_id_placed = 1;
        mark->removal_x = 50;
        mark->removal_y = v;
        kv_mark_appearance_add_figure(far.get(), kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{20, 20}, {v, 80}}));
        kv_mark_appearance_add_symboltag(far.get(), kv_symboltag_new(4, v, 50));
        kv_mark_appearance_add_texttag(far.get(), kvtest::texttag_of("Tx", 50, v));
        // The remark is placed at -v, so it lies far out on the other side.
        kv_mark_appearance_add_remarktag(far.get(), kvtest::remarktag_of(-v, 50, {"A1"}));
        for (int erased : {0, 1}) {
            EXPECT_EQ(kvtest::changes_in_child(
                          100, 100,
                          [&](const Canvas& canvas) {
                              const int ok = kv_gfx_draw_mark(canvas.cr(), model.object_file.get(), far.get(), 0,
                                                              erased, 0, 1, 1, 0, 0, font_size, 120, nullptr, 1);
                              std::string hits;
                              for (const KvRectangle* r :
                                   {&mark->id_label_rectangle, &far->symboltags_head->next->rectangle,
                                    &far->texttags_head->next->rectangle, &far->remarktags_head->next->rectangle})
                                  hits += text_of(*r) + " ";
                              // "failed " appears only if drawing failed; the expected text lacks
                              // it, so the draw must succeed while drawing nothing.
                              return std::string(ok ? "" : "failed ") + hits;
                          }),
                      "0,0 0x0 0,0 0x0 0,0 0x0 0,0 0x0 none")
                << "erased " << erased;
        }
    }
}

TEST_F(Mark, LabelsTooLargeToRenderAreLeftOutAndWhatFollowsDraws)
{
    // 70000 is above the 65535-pixel glyph limit tested for labels above.
    font_size = 70000;
    kv_mark_appearance_add_figure(appearance.get(),
                                  kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{20, 20}, {60, 60}}));
    place_id(150, 40);
    describe("a scratch");
    kv_mark_appearance_add_texttag(appearance.get(), kvtest::texttag_of("Tx", 100, 80));
    kv_mark_appearance_add_remarktag(appearance.get(), kvtest::remarktag_of(160, 80, {"A1"}));
    kvtest::CloseupPtr closeup = closeup_of(4, 100, 20, 60, 40);
    Canvas canvas(200, 100);
    ASSERT_TRUE(draw(canvas, 0, 0, 1));
    // The close-up is drawn with the same font size at line scale 120, with no veil and with
    // store.
    kv_gfx_draw_closeup(canvas.cr(), model.object_file.get(), closeup.get(), 0, 1, 1, 0, 0, font_size, 120, 1, 1);
    EXPECT_EQ(cairo_status(canvas.cr()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_font_face_status(font.face()), CAIRO_STATUS_SUCCESS);
    for (const KvRectangle* r : {&mark->id_label_rectangle, &appearance->texttags_head->next->rectangle,
                                 &appearance->remarktags_head->next->rectangle})
        EXPECT_EQ(text_of(*r), "0,0 0x0");
    // The figure and the close-up's frame, and nothing of labels or the
    // asterisk.
    EXPECT_EQ(canvas.pixel(20, 40), red);
    // The close-up's frame shows at x 99, one left of its area, and at y 60, one below it.
    EXPECT_EQ(canvas.pixel(99, 40), black);
    EXPECT_EQ(canvas.pixel(130, 60), black);
    // The gaps between the figure, the close-up and the right edge, and the inside of the
    // close-up, have no ink, so no label or asterisk was drawn.
    EXPECT_EQ(canvas.probe(62, 0, 37, 100).inked, 0);
    EXPECT_EQ(canvas.probe(101, 21, 58, 38).inked, 0);
    EXPECT_EQ(canvas.probe(162, 0, 38, 100).inked, 0);
}

TEST_F(Mark, DimmedMarkDrawsAtFortyPercent)
{
    kv_mark_appearance_add_figure(appearance.get(), kvtest::figure_of(KV_FIGURE_KIND_LINE, {{20, 50}, {180, 50}}));
    place_id(100, 20);
    Canvas canvas(200, 100);
    ASSERT_TRUE(draw(canvas, 0, 0, 0, 1));
    // Red at 40% over the white canvas leaves the channel at shift 8 at 255 × 0.6 = 153, and no
    // pixel is exact red.
    EXPECT_NEAR(channel(canvas.pixel(60, 50), 8), 153, 1);
    EXPECT_EQ(canvas.probe_all(red).matching, 0);
    EXPECT_GT(canvas.probe(id_label("C", 100, 20, 0)).inked, 20);
}

TEST_F(Mark, FigureThatCannotBeDrawnFailsTheMark)
{
    KvFigure* figure = kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{20, 20}, {60, 60}});
    // A new object file has no pattern 2.
    figure->pattern_number = 2;
    kv_mark_appearance_add_figure(appearance.get(), figure);
    Canvas canvas(100, 100);
    // Cleared first, so the message read after comes from this draw.
    kv_error_clear();
    EXPECT_FALSE(draw(canvas, 0, 0, 0, 0, 1000000));
    // The message joins the mark's failure and its causes, each separated by a blank line.
    EXPECT_STREQ(kv_error_get(), "Couldn't draw mark.\n\nError fetching mark pattern.\n\nPattern does not exist.");
}

class ApproximateExtents : public MarkFixture {
protected:
    kvtest::ViewPtr view{kv_view_new()};

    ApproximateExtents()
    {
        view->sides_size = 200;  // a view of 400 x 400 without image
        describe("comment");
        place_id(300, 80);
        kv_mark_appearance_add_figure(appearance.get(),
                                      kvtest::figure_of(KV_FIGURE_KIND_LINE, {{50, 250}, {150, 120}, {250, 300}}));
        kv_mark_appearance_add_texttag(appearance.get(), kvtest::texttag_of("text", 100, 350));
        kv_mark_appearance_add_symboltag(appearance.get(), kv_symboltag_new(2, 330, 330));
    }
};

TEST_F(ApproximateExtents, HoldWhatTheMarkDraws)
{
    double x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(kv_gfx_get_approximate_mark_extents(model.object_file.get(), view.get(), appearance.get(), 0, &x, &y,
                                                    &width, &height));
    // Drawn the same way at view scale.
    Canvas canvas(400, 400);
    // Drawn with the font size the object file derives for a 400 × 400 view and a line scale of
    // 400 / 5 = 80, the same drawing the extents are meant to cover.
    const double font_size = kv_object_file_get_view_font_size(model.object_file.get(), 400, 400);
    ASSERT_TRUE(kv_gfx_draw_mark(canvas.cr(), model.object_file.get(), appearance.get(), 0, 0, 0, 1, 1, 0, 0,
                                 font_size, 80, nullptr, 0));
    const KvRectangle ink = canvas.probe_all().bounds;
    EXPECT_LE(x, ink.x);
    EXPECT_LE(y, ink.y);
    EXPECT_GE(x + width, ink.x + ink.width);
    EXPECT_GE(y + height, ink.y + ink.height);
    // Each side of the extents may lie at most 2 pixels beyond the ink.
    EXPECT_LE(ink.x - x, 2);
    EXPECT_LE(ink.y - y, 2);
    EXPECT_LE(x + width - (ink.x + ink.width), 2);
    EXPECT_LE(y + height - (ink.y + ink.height), 2);
}

TEST_F(ApproximateExtents, ClipToTheViewWhenAsked)
{
    kv_mark_appearance_add_figure(appearance.get(),
                                  kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{-80, -40}, {100, 100}}));
    double x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(kv_gfx_get_approximate_mark_extents(model.object_file.get(), view.get(), appearance.get(), 0, &x, &y,
                                                    &width, &height));
    // Unclipped extents follow the rectangle past the view's top left.
    EXPECT_LT(x, -70);
    EXPECT_LT(y, -30);
    ASSERT_TRUE(kv_gfx_get_approximate_mark_extents(model.object_file.get(), view.get(), appearance.get(), 1, &x, &y,
                                                    &width, &height));
    // Clipped, the extents start at the view's corner and end within its 400 × 400.
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_LE(x + width, 400);
    EXPECT_LE(y + height, 400);
}

TEST_F(ApproximateExtents, LeaveOutWhatLiesFarOutsideTheView)
{
    double x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(kv_gfx_get_approximate_mark_extents(model.object_file.get(), view.get(), appearance.get(), 0, &x, &y,
                                                    &width, &height));
    std::ostringstream expected;
    // The baseline extents, with no far figure, as text; each far figure must leave them
    // unchanged.
    expected << x << "," << y << " " << width << "x" << height;
    for (double v : kvtest::far_away_positions) {
        SCOPED_TRACE(v);
        kv_mark_appearance_add_figure(appearance.get(),
                                      kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{50, 50}, {v, 100}}));
        // The measurement runs in a child with kvtest::drawing_time_limit, so a far figure must
        // also be measured within that time.
        const kvtest::ChildRun run = kvtest::run_in_child(
            [&] {
                std::ostringstream got;
                if (kv_gfx_get_approximate_mark_extents(model.object_file.get(), view.get(), appearance.get(), 0, &x,
                                                        &y, &width, &height))
                    got << x << "," << y << " " << width << "x" << height;
                return got.str();
            },
            kvtest::drawing_time_limit);
        EXPECT_EQ(run.result, expected.str());
        // Destroys the figure just added, so each loop tests one far figure on its own.
        kv_figure_destroy(appearance->figures_tail->prev);
    }
}

TEST_F(ApproximateExtents, MeasureDashedLinesReachingFarOutAtOnce)
{
    // A view of 120 x 120: line scale 24, dashes of a pixel.
    view->sides_size = 60;
    constexpr double v = 4e6;
    // Three rounds of four figures add twelve, each reaching about 4e6 pixels out.
    for (int i = 0; i < 3; i++) {
        for (KvFigure* figure : {kvtest::figure_of(KV_FIGURE_KIND_LINE, {{50, 250}, {v, 250}}),
                                 kvtest::figure_of(KV_FIGURE_KIND_LINE, {{50, 250}, {-v / 2, v / 2}, {300, -v / 2}}),
                                 kvtest::figure_of(KV_FIGURE_KIND_RECTANGLE, {{60, 60}, {v, v}}),
                                 kvtest::figure_of(KV_FIGURE_KIND_ELLIPSE, {{-v / 2, 100}, {v, 300}})})
            kv_mark_appearance_add_figure(appearance.get(), figure);
    }
    auto measured = [&](gint32 line_type) {
        // Sets the line type on every figure before measuring in a child.
        KV_DLIST_FOR(figure, appearance->figures_head) {
            figure->line_type = line_type;
        }
        return kvtest::run_in_child(
                   [&] {
                       double x = 0, y = 0, width = 0, height = 0;
                       std::ostringstream got;
                       if (kv_gfx_get_approximate_mark_extents(model.object_file.get(), view.get(), appearance.get(),
                                                               0, &x, &y, &width, &height))
                           got << x << "," << y << " " << width << "x" << height;
                       return got.str();
                   },
                   kvtest::drawing_time_limit)
            .result;
    };
    // Dashes leave out no more than a dash at the ends of a line, well within
    // the margin the mark window adds: they are measured as solid lines.
    const std::string solid = measured(KV_GFX_LINE_TYPE_SOLID);
    EXPECT_NE(solid, "");
    // Dashed figures must give exactly the text measured for solid ones.
    EXPECT_EQ(measured(KV_GFX_LINE_TYPE_DASHED), solid);
}

}  // namespace
