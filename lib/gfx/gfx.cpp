/*
 * Sets cairo colours and line and fill styles from packed integers and the line scale, snapshots
 * and restores a context's drawing state, does rectangle and Pango extent arithmetic, and draws
 * rounded frames, close-up rectangles and edit knobs. The kv::gfx helpers clamp doubles to int,
 * test coordinates against max_device_coordinate and merge corner-form extents. The close-up and
 * knob drawers use them, so a position out of range draws nothing. A KvGfxState from
 * kv_gfx_state_save holds a source reference and its own dash copy until kv_gfx_state_destroy
 * releases both.
 */
#include "gfx/gfx.h"

#include "gfx/gfx_internal.h"
#include "model/closeup.h"

#include <pango/pango.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv::gfx {

// NaN gives 0 and values beyond the int range saturate, so the cast never overflows; otherwise it
// truncates toward zero (2.7 gives 2, -2.7 gives -2).
int to_int(double v)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(INT_MIN))
        return INT_MIN;
    if (v >= double(INT_MAX))
        return INT_MAX;
    return int(v);
}

// Corner form: width holds x2 and height holds y2, so a box starting at (G_MAXDOUBLE, G_MAXDOUBLE,
// -G_MAXDOUBLE, -G_MAXDOUBLE) takes the first merge whole.
void merge_extents(KvGfxRectangle* extents, double x1, double y1, double x2, double y2)
{
    extents->x = std::min(extents->x, x1);
    extents->y = std::min(extents->y, y1);
    extents->width = std::max(extents->width, x2);
    extents->height = std::max(extents->height, y2);
}

bool is_drawable(double v)
{
    // NaN fails here because the comparison is false.
    return std::fabs(v) <= max_device_coordinate;
}

bool closeup_device_rectangle(const KvCloseup* closeup, double scale_x, double scale_y, int origin_x, int origin_y,
                              KvRectangle* rectangle)
{
    const int left = to_int(closeup->x * scale_x + 0.5);
    const int top = to_int(closeup->y * scale_y + 0.5);
    // The sum is taken in double so it cannot overflow before scaling.
    const int right = to_int((double(closeup->x) + closeup->width) * scale_x + 0.5);
    const int bottom = to_int((double(closeup->y) + closeup->height) * scale_y + 0.5);
    *rectangle = {to_int(double(left) - origin_x), to_int(double(top) - origin_y), to_int(double(right) - left),
                  to_int(double(bottom) - top)};
    // All four device edges must be in range, not only the corner that is written.
    return is_drawable(double(left) - origin_x) && is_drawable(double(top) - origin_y)
        && is_drawable(double(right) - origin_x) && is_drawable(double(bottom) - origin_y);
}

void clear_dash(cairo_t* cr)
{
    // A dash count of 0 turns dashing off.
    cairo_set_dash(cr, nullptr, 0, 0);
}

}  // namespace kv::gfx

namespace {

double channel(guint32 value, int shift)
{
    // The shift picks the byte: 0x336699 with shift 8 gives 0x66, that is 0.4.
    return (value >> shift & 0xFF) / 255.0;
}

KvGfxRectangle from_pango(const PangoRectangle& r)
{
    return {double(r.x) / PANGO_SCALE, double(r.y) / PANGO_SCALE, double(r.width) / PANGO_SCALE,
            double(r.height) / PANGO_SCALE};
}

}  // namespace

void kv_gfx_free_font_description(PangoFontDescription* description)
{
    if (description)
        pango_font_description_free(description);
}

void kv_gfx_set_color_rgb(cairo_t* cr, guint32 rgb)
{
    cairo_set_source_rgb(cr, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0));
}

void kv_gfx_set_color_argb(cairo_t* cr, guint32 argb)
{
    // The top byte is the alpha.
    cairo_set_source_rgba(cr, channel(argb, 16), channel(argb, 8), channel(argb, 0), channel(argb, 24));
}

void kv_gfx_set_transparent_color_rgb(cairo_t* cr, guint32 rgb, double alpha)
{
    cairo_set_source_rgba(cr, channel(rgb, 16), channel(rgb, 8), channel(rgb, 0), alpha);
}

void kv_gfx_setup_line(cairo_t* cr, int line_type, int line_scale)
{
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, line_scale / 60.0);
    // One dash entry serves as both the on and the off length; at L 120 the width is 2 and the
    // dash 5.
    if (line_type == KV_GFX_LINE_TYPE_DASHED) {
        const double dash = line_scale / 24.0;
        cairo_set_dash(cr, &dash, 1, 0);
    } else {
        kv::gfx::clear_dash(cr);
    }
    // Set after the dash, so the none type ends with width 0 and no dash.
    if (line_type == KV_GFX_LINE_TYPE_NONE)
        cairo_set_line_width(cr, 0);
}

void kv_gfx_reset_to_default_fill_style(cairo_t* cr)
{
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_tolerance(cr, 0.1);
}

void kv_gfx_reset_to_default_stroke_style(cairo_t* cr)
{
    kv::gfx::clear_dash(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
    cairo_set_miter_limit(cr, 10);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_set_tolerance(cr, 0.1);
}

KvGfxState* kv_gfx_state_save(cairo_t* cr)
{
    KvGfxState* state = g_new0(KvGfxState, 1);
    state->source = cairo_pattern_reference(cairo_get_source(cr));
    state->fill_rule = cairo_get_fill_rule(cr);
    state->op = cairo_get_operator(cr);
    state->tolerance = cairo_get_tolerance(cr);
    state->dash_count = cairo_get_dash_count(cr);
    // With no dashes the array stays NULL, which restore passes to cairo together with a count of
    // 0.
    if (state->dash_count > 0) {
        state->dashes = g_new0(double, state->dash_count);
        cairo_get_dash(cr, state->dashes, &state->dash_offset);
    }
    state->line_cap = cairo_get_line_cap(cr);
    state->line_join = cairo_get_line_join(cr);
    state->line_width = cairo_get_line_width(cr);
    state->miter_limit = cairo_get_miter_limit(cr);
    return state;
}

void kv_gfx_state_restore(const KvGfxState* state, cairo_t* cr)
{
    cairo_set_source(cr, state->source);
    cairo_set_fill_rule(cr, state->fill_rule);
    cairo_set_operator(cr, state->op);
    cairo_set_tolerance(cr, state->tolerance);
    // Restores the dash array and its count together, so a NULL array with count 0 leaves the
    // context undashed.
    cairo_set_dash(cr, state->dashes, state->dash_count, state->dash_offset);
    cairo_set_line_cap(cr, state->line_cap);
    cairo_set_line_join(cr, state->line_join);
    cairo_set_line_width(cr, state->line_width);
    cairo_set_miter_limit(cr, state->miter_limit);
}

void kv_gfx_state_destroy(KvGfxState* state)
{
    if (!state)
        return;
    // Drops the reference taken by kv_gfx_state_save.
    cairo_pattern_destroy(state->source);
    g_free(state->dashes);
    g_free(state);
}

double kv_gfx_rectangle_area(const KvGfxRectangle* rect)
{
    // Returns 0 here, so an infinite side times a zero side yields 0 rather than NaN.
    if (rect->width == 0 || rect->height == 0)
        return 0;
    return rect->width * rect->height;
}

void kv_gfx_rectangle_union(const KvGfxRectangle* a, const KvGfxRectangle* b, KvGfxRectangle* out)
{
    // All four edges are read before `out` is written, which lets `out` alias `a` or `b`.
    const double left = std::min(a->x, b->x);
    const double top = std::min(a->y, b->y);
    const double right = std::max(a->x + a->width, b->x + b->width);
    const double bottom = std::max(a->y + a->height, b->y + b->height);
    *out = {left, top, right - left, bottom - top};
}

void kv_gfx_grow_rectangle_on_top(KvGfxRectangle* rect, double d)
{
    // The bottom edge stays put while the top edge moves up.
    rect->y -= d;
    rect->height += d;
}

void kv_gfx_grow_rectangle_to_the_left(KvGfxRectangle* rect, double d)
{
    rect->x -= d;
    rect->width += d;
}

void kv_gfx_shrink_rectangle_from_the_left(KvGfxRectangle* rect, double d)
{
    rect->x += d;
    rect->width -= d;
}

void kv_gfx_shrink_rectangle_from_the_top(KvGfxRectangle* rect, double d)
{
    rect->y += d;
    rect->height -= d;
}

void kv_gfx_get_logical_layout_extents(KvGfxRectangle* out, PangoLayout* layout)
{
    PangoRectangle logical;
    // Ink extents are not asked for; from_pango divides Pango units by PANGO_SCALE.
    pango_layout_get_extents(layout, nullptr, &logical);
    *out = from_pango(logical);
}

void kv_gfx_get_logical_layout_line_extents(KvGfxRectangle* out, PangoLayoutLine* line)
{
    PangoRectangle logical;
    pango_layout_line_get_extents(line, nullptr, &logical);
    *out = from_pango(logical);
}

void kv_gfx_rounded_rectangle(cairo_t* cr, double x, double y, double width, double height, double r)
{
    const double right = x + width;
    const double bottom = y + height;
    // Starts at the top of the left side and runs clockwise. Each corner is a Bézier curve whose
    // control points lie r / 2 in from the corner.
    cairo_move_to(cr, x - r, y);
    cairo_curve_to(cr, x - r, y - r / 2, x - r / 2, y - r, x, y - r);
    cairo_line_to(cr, right, y - r);
    cairo_curve_to(cr, right + r / 2, y - r, right + r, y - r / 2, right + r, y);
    cairo_line_to(cr, right + r, bottom);
    cairo_curve_to(cr, right + r, bottom + r / 2, right + r / 2, bottom + r, right, bottom + r);
    cairo_line_to(cr, x, bottom + r);
    cairo_curve_to(cr, x - r / 2, bottom + r, x - r, bottom + r / 2, x - r, bottom);
    cairo_close_path(cr);
}

void kv_gfx_setup_closeup_rectangle(cairo_t* cr, const KvCloseup* closeup, double scale_x, double scale_y,
                                    int origin_x, int origin_y)
{
    KvRectangle r;
    // When an edge is out of range no path is added at all.
    if (kv::gfx::closeup_device_rectangle(closeup, scale_x, scale_y, origin_x, origin_y, &r))
        cairo_rectangle(cr, r.x, r.y, r.width, r.height);
}

void kv_gfx_draw_knob(cairo_t* cr, double x, double y, int active, KvGfxRectangle* extents)
{
    // An undrawable centre leaves both the picture and `extents` untouched.
    if (!kv::gfx::is_drawable(x) || !kv::gfx::is_drawable(y))
        return;
    // Truncated to whole pixels, so the 7-pixel square from left - 3 is centred on that pixel.
    const double left = kv::gfx::to_int(x);
    const double top = kv::gfx::to_int(y);
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, left - 3, top - 3, 7, 7);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 2.4);
    kv::gfx::clear_dash(cr);
    if (extents) {
        double x1, y1, x2, y2;
        // Measured while the square path and the 2.4 width are current, then grown by one pixel on
        // each side.
        cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
        kv::gfx::merge_extents(extents, x1 - 1, y1 - 1, x2 + 1, y2 + 1);
    }
    // The path is kept so the white fill can follow. The fill covers the inner half of the stroke,
    // leaving a thinner black border outside.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    if (active) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        // The black centre is 5 x 5, one pixel inside the 7 x 7 square on each side.
        cairo_rectangle(cr, left - 2, top - 2, 5, 5);
        cairo_fill(cr);
    }
    // Undoes the source, width and dash changes made after cairo_save.
    cairo_restore(cr);
}
