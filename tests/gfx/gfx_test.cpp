/*
 * Tests the gfx helpers on small white Canvas surfaces: colour setters, line and fill style
 * resets, state snapshots, rectangle arithmetic, Pango layout extents, and the rounded rectangle,
 * closeup rectangle and knob shapes. Each test builds its own Canvas and first sets the context to
 * values the helper must change or keep. It then calls the helper and reads the outcome back
 * through cairo getters, path extents or pixel colours. Several tests check that a helper leaves
 * alone, or puts back, context state it does not name.
 */
#include "gfx/gfx.h"

#include "foundation/gfx_cairo.h"
#include "foundation/guards.h"
#include "gfx/gfx_test_helpers.h"
#include "model/closeup.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <array>
#include <cmath>
#include <vector>

namespace {

using kvtest::Canvas;
using kvtest::Rgba;
using kvtest::source_of;

// Sizes the vector from the dash count before cairo_get_dash fills it, so an undashed context
// yields an empty vector that compares equal to {}; the offset is discarded.
std::vector<double> dashes_of(cairo_t* cr)
{
    std::vector<double> dashes(cairo_get_dash_count(cr));
    double offset = 0;
    cairo_get_dash(cr, dashes.data(), &offset);
    return dashes;
}

// An inverted box, x and y at the largest double with negative width and height, given to
// kv_gfx_draw_knob so the extents checked afterwards come from the knob.
constexpr KvGfxRectangle empty_box{G_MAXDOUBLE, G_MAXDOUBLE, -G_MAXDOUBLE, -G_MAXDOUBLE};

TEST(GfxColour, ChannelsAreBytesOver255)
{
    Canvas canvas(1, 1);
    cairo_t* cr = canvas.cr();
    // Each byte of 0x336699 becomes a channel over 255, e.g. 0x33 gives 0.2, and alpha stays 1.
    kv_gfx_set_color_rgb(cr, 0x336699);
    Rgba c = source_of(cr);
    EXPECT_DOUBLE_EQ(c.r, 0x33 / 255.0);
    EXPECT_DOUBLE_EQ(c.g, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(c.b, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(c.a, 1);

    // In ARGB the top byte is alpha: 0x80 gives alpha 128/255, red is 0xFF and blue 0x01.
    kv_gfx_set_color_argb(cr, 0x80FF0001);
    c = source_of(cr);
    EXPECT_DOUBLE_EQ(c.r, 1);
    EXPECT_DOUBLE_EQ(c.b, 1 / 255.0);
    EXPECT_DOUBLE_EQ(c.a, 0x80 / 255.0);

    kv_gfx_set_transparent_color_rgb(cr, 0x00FF00, 0.4);
    c = source_of(cr);
    EXPECT_DOUBLE_EQ(c.g, 1);
    EXPECT_DOUBLE_EQ(c.a, 0.4);
}

TEST(GfxLine, WidthAndDashFollowTheLineScale)
{
    struct Case {
        int line_type;
        int line_scale;
        double width;
        std::vector<double> dashes;
    };
    // Width is the line scale over 60 (120 gives 2, 300 gives 5) and the single dash is 2.5 widths
    // (5 and 12.5); NONE gives width 0, and the unknown types 7 and -1 come out as solid lines.
    const Case cases[] = {
        {KV_GFX_LINE_TYPE_SOLID, 120, 2, {}},      {KV_GFX_LINE_TYPE_DASHED, 120, 2, {5}},
        {KV_GFX_LINE_TYPE_NONE, 120, 0, {}},       {KV_GFX_LINE_TYPE_SOLID, 300, 5, {}},
        {KV_GFX_LINE_TYPE_DASHED, 300, 5, {12.5}}, {KV_GFX_LINE_TYPE_NONE, 300, 0, {}},
        {7, 120, 2, {}},                           {-1, 300, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.line_type << " at " << c.line_scale);
        Canvas canvas(1, 1);
        cairo_t* cr = canvas.cr();
        // Whatever was set before goes.
        const double old_dash = 3;
        cairo_set_dash(cr, &old_dash, 1, 1);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        kv_gfx_setup_line(cr, c.line_type, c.line_scale);
        EXPECT_DOUBLE_EQ(cairo_get_line_width(cr), c.width);
        EXPECT_EQ(dashes_of(cr), c.dashes);
        // Starting at -1 shows that the helper really set the dash offset to 0.
        double offset = -1;
        cairo_get_dash(cr, nullptr, &offset);
        EXPECT_EQ(offset, 0);
        EXPECT_EQ(cairo_get_line_cap(cr), CAIRO_LINE_CAP_BUTT);
        EXPECT_EQ(cairo_get_line_join(cr), CAIRO_LINE_JOIN_BEVEL);
    }
}

TEST(GfxLine, DefaultStylesResetEverythingTheyName)
{
    Canvas canvas(1, 1);
    cairo_t* cr = canvas.cr();
    const double dash[] = {1, 2};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
    cairo_set_tolerance(cr, 3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_miter_limit(cr, 2);

    // Expects cairo's own defaults: winding fill rule, OVER operator and tolerance 0.1.
    kv_gfx_reset_to_default_fill_style(cr);
    EXPECT_EQ(cairo_get_fill_rule(cr), CAIRO_FILL_RULE_WINDING);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
    EXPECT_DOUBLE_EQ(cairo_get_tolerance(cr), 0.1);
    EXPECT_EQ(cairo_get_dash_count(cr), 2);  // strokes are not its business

    cairo_set_operator(cr, CAIRO_OPERATOR_XOR);
    cairo_set_tolerance(cr, 3);
    // The stroke reset also sets operator and tolerance back, besides clearing the dash and
    // setting cap, join and a miter limit of 10.
    kv_gfx_reset_to_default_stroke_style(cr);
    EXPECT_EQ(cairo_get_dash_count(cr), 0);
    EXPECT_EQ(cairo_get_line_cap(cr), CAIRO_LINE_CAP_BUTT);
    EXPECT_EQ(cairo_get_line_join(cr), CAIRO_LINE_JOIN_BEVEL);
    EXPECT_DOUBLE_EQ(cairo_get_miter_limit(cr), 10);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
    EXPECT_DOUBLE_EQ(cairo_get_tolerance(cr), 0.1);
}

TEST(GfxState, RestoreBringsBackEveryValueSaved)
{
    Canvas canvas(1, 1);
    cairo_t* cr = canvas.cr();
    kv::CairoPatternPtr source(cairo_pattern_create_rgba(0.1, 0.2, 0.3, 0.4));
    cairo_set_source(cr, source.get());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_tolerance(cr, 0.5);
    const double dash[] = {3, 4, 5};
    cairo_set_dash(cr, dash, 3, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_set_line_width(cr, 7);
    cairo_set_miter_limit(cr, 5);

    // Every value checked after the restore was changed on purpose in between, so each one passes
    // only if the snapshot held it.
    KvGfxState* state = kv_gfx_state_save(cr);
    // The snapshot holds its own reference and copy.
    source.reset();
    cairo_set_source_rgb(cr, 1, 1, 1);
    kv_gfx_reset_to_default_fill_style(cr);
    kv_gfx_setup_line(cr, KV_GFX_LINE_TYPE_SOLID, 120);
    cairo_set_miter_limit(cr, 10);

    kv_gfx_state_restore(state, cr);
    const Rgba c = source_of(cr);
    EXPECT_DOUBLE_EQ(c.b, 0.3);
    EXPECT_DOUBLE_EQ(c.a, 0.4);
    EXPECT_EQ(cairo_get_fill_rule(cr), CAIRO_FILL_RULE_EVEN_ODD);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_ADD);
    EXPECT_DOUBLE_EQ(cairo_get_tolerance(cr), 0.5);
    EXPECT_EQ(dashes_of(cr), (std::vector<double>{3, 4, 5}));
    double offset = 0;
    cairo_get_dash(cr, nullptr, &offset);
    EXPECT_DOUBLE_EQ(offset, 1.5);
    EXPECT_EQ(cairo_get_line_cap(cr), CAIRO_LINE_CAP_ROUND);
    EXPECT_EQ(cairo_get_line_join(cr), CAIRO_LINE_JOIN_MITER);
    EXPECT_DOUBLE_EQ(cairo_get_line_width(cr), 7);
    EXPECT_DOUBLE_EQ(cairo_get_miter_limit(cr), 5);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    kv_gfx_state_destroy(state);
    // A null state is accepted by destroy.
    kv_gfx_state_destroy(nullptr);

    // Without a dash, none comes back.
    cairo_set_dash(cr, nullptr, 0, 0);
    KvGfxState* undashed = kv_gfx_state_save(cr);
    // An undashed context saves no dash array, and restoring it clears a dash set later.
    EXPECT_EQ(undashed->dashes, nullptr);
    cairo_set_dash(cr, dash, 2, 0);
    kv_gfx_state_restore(undashed, cr);
    EXPECT_EQ(cairo_get_dash_count(cr), 0);
    kv_gfx_state_destroy(undashed);
}

TEST(GfxRectangle, AreaUnionGrowAndShrink)
{
    const KvGfxRectangle a{10, 20, 30, 40};
    // Area is width times height, 30 × 40 = 1200; the flat and the thin box both read 0.
    EXPECT_DOUBLE_EQ(kv_gfx_rectangle_area(&a), 1200);
    const KvGfxRectangle flat{10, 20, 30, 0};
    EXPECT_DOUBLE_EQ(kv_gfx_rectangle_area(&flat), 0);
    const KvGfxRectangle thin{10, 20, 0, -5};
    EXPECT_DOUBLE_EQ(kv_gfx_rectangle_area(&thin), 0);

    KvGfxRectangle u;
    const KvGfxRectangle b{-5, 30, 10, 50};
    // a spans x 10..40 and y 20..60, b spans x -5..5 and y 30..80, so the union spans -5..40 and
    // 20..80, giving width 45 and height 60.
    kv_gfx_rectangle_union(&a, &b, &u);
    EXPECT_DOUBLE_EQ(u.x, -5);
    EXPECT_DOUBLE_EQ(u.y, 20);
    EXPECT_DOUBLE_EQ(u.width, 45);
    EXPECT_DOUBLE_EQ(u.height, 60);
    KvGfxRectangle in_place = a;
    // The output may be the same rectangle as an input.
    kv_gfx_rectangle_union(&in_place, &b, &in_place);
    EXPECT_DOUBLE_EQ(in_place.width, 45);

    KvGfxRectangle r = a;
    // Growing on top moves y up by 5 and adds 5 to the height (20→15, 40→45); the left-hand calls
    // do the same on x, and the shrinks move the edge in: 6+10=16 with width 34-10=24, then
    // 15+20=35 with height 45-20=25.
    kv_gfx_grow_rectangle_on_top(&r, 5);
    EXPECT_DOUBLE_EQ(r.y, 15);
    EXPECT_DOUBLE_EQ(r.height, 45);
    kv_gfx_grow_rectangle_to_the_left(&r, 4);
    EXPECT_DOUBLE_EQ(r.x, 6);
    EXPECT_DOUBLE_EQ(r.width, 34);
    kv_gfx_shrink_rectangle_from_the_left(&r, 10);
    EXPECT_DOUBLE_EQ(r.x, 16);
    EXPECT_DOUBLE_EQ(r.width, 24);
    kv_gfx_shrink_rectangle_from_the_top(&r, 20);
    EXPECT_DOUBLE_EQ(r.y, 35);
    EXPECT_DOUBLE_EQ(r.height, 25);
}

TEST(GfxRectangle, LayoutExtentsAreInPixels)
{
    Canvas canvas(10, 10);
    kv::GObjectPtr<PangoLayout> layout(pango_cairo_create_layout(canvas.cr()));
    pango_layout_set_text(layout.get(), "Kavelstrom\nsecond line", -1);
    int width = 0, height = 0;
    pango_layout_get_size(layout.get(), &width, &height);
    KvGfxRectangle extents;
    kv_gfx_get_logical_layout_extents(&extents, layout.get());
    // Pango sizes are in Pango units, so the pixel extents are those sizes over PANGO_SCALE.
    EXPECT_DOUBLE_EQ(extents.width, double(width) / PANGO_SCALE);
    EXPECT_DOUBLE_EQ(extents.height, double(height) / PANGO_SCALE);
    EXPECT_GT(extents.height, 0);

    KvGfxRectangle line;
    kv_gfx_get_logical_layout_line_extents(&line, pango_layout_get_line_readonly(layout.get(), 0));
    EXPECT_GT(line.width, 0);
    EXPECT_LE(line.width, extents.width);
    // The first line alone is lower than the two-line layout.
    EXPECT_LT(line.height, extents.height);
    // A null font description is accepted.
    kv_gfx_free_font_description(nullptr);
}

TEST(GfxShapes, RoundedRectangleSurroundsTheBoxAtTheDistance)
{
    Canvas canvas(100, 100);
    cairo_t* cr = canvas.cr();
    // The box spans x 20..60 and y 30..50; growing it by 10 on each side gives extents 10..70 and
    // 20..60.
    kv_gfx_rounded_rectangle(cr, 20, 30, 40, 20, 10);
    EXPECT_EQ(canvas.path_extents(), (std::array<double, 4>{10, 20, 70, 60}));
    cairo_fill(cr);
    // Straight sides, rounded corners.
    EXPECT_EQ(canvas.pixel(11, 40), 0x000000u);
    EXPECT_EQ(canvas.pixel(40, 21), 0x000000u);
    // Corner pixels of the grown box stay white because the corners are rounded off, while points
    // on the straight sides are filled.
    EXPECT_EQ(canvas.pixel(68, 58), 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(10, 20), 0xFFFFFFu);
}

TEST(GfxShapes, CloseupRectangleIsRoundedToDevicePixels)
{
    Canvas canvas(10, 10);
    KvCloseup* closeup = kv_closeup_new();
    closeup->x = 10;
    closeup->y = 20;
    closeup->width = 30;
    closeup->height = 40;
    // left int(15.5), top int(10.5), right int(60.5), bottom int(30.5).
    kv_gfx_setup_closeup_rectangle(canvas.cr(), closeup, 1.5, 0.5, 3, 4);
    EXPECT_EQ(canvas.path_extents(), (std::array<double, 4>{12, 6, 57, 26}));
    kv_closeup_destroy(closeup);
}

TEST(GfxShapes, KnobIsAWhiteSquareWithABlackBorder)
{
    Canvas canvas(40, 40);
    cairo_t* cr = canvas.cr();
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 9);
    KvGfxRectangle extents = empty_box;
    kv_gfx_draw_knob(cr, 20.7, 20.2, 0, &extents);
    // Square (17, 17, 7, 7), stroke 2.4 wide, grown by 1.
    EXPECT_NEAR(extents.x, 14.8, 1e-2);
    EXPECT_NEAR(extents.y, 14.8, 1e-2);
    EXPECT_NEAR(extents.width, 26.2, 1e-2);
    EXPECT_NEAR(extents.height, 26.2, 1e-2);
    // White centre, black border on both sides, and no ink above row 14 or right of column 26.
    EXPECT_EQ(canvas.pixel(20, 20), 0xFFFFFFu);
    EXPECT_EQ(canvas.pixel(16, 20), 0x000000u);
    EXPECT_EQ(canvas.pixel(24, 20), 0x000000u);
    EXPECT_EQ(canvas.probe(0, 0, 40, 14).inked, 0);
    EXPECT_EQ(canvas.probe(26, 0, 14, 40).inked, 0);
    // The caller's state stays.
    EXPECT_DOUBLE_EQ(cairo_get_line_width(cr), 9);
    EXPECT_DOUBLE_EQ(source_of(cr).b, 1);

    // Drawn again with 1 as the fourth argument and no extents pointer, which is accepted; the
    // centre now reads black while column 17 stays white.
    kv_gfx_draw_knob(cr, 20.7, 20.2, 1, nullptr);
    EXPECT_EQ(canvas.pixel(20, 20), 0x000000u);
    EXPECT_EQ(canvas.pixel(18, 20), 0x000000u);
    EXPECT_EQ(canvas.pixel(17, 20), 0xFFFFFFu);
}

}  // namespace
