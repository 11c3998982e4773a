/*
 * Draws each tool icon as cairo paths in a unit square, which the caller scales. draw_tool_icon
 * picks a drawing function by tool index from a table in tool-bar order. It resets dash, cap and
 * join inside save and restore, so every icon starts from the same stroke state and the caller's
 * context is left as it was. Most icons build a path and finish it with fill_and_outline or
 * stroke_black, sharing the pencil, polygon and polyline helpers.
 */
#include "editor/tool_icons.h"

#include "gfx/gfx.h"

#include <glib.h>

namespace {

constexpr guint32 black = 0x000000;
constexpr guint32 beige = 0xE5DEC3;
constexpr guint32 light_grey = 0xCAC4AC;
constexpr guint32 dark_grey = 0xA6A18D;

// Fills the current path and outlines it in black.
void fill_and_outline(cairo_t* cr, guint32 fill, double line_width)
{
    kv_gfx_set_color_rgb(cr, fill);
    // fill_preserve keeps the path, so the outline strokes exactly the shape that was filled.
    cairo_fill_preserve(cr);
    kv_gfx_set_color_rgb(cr, black);
    cairo_set_line_width(cr, line_width);
    cairo_stroke(cr);
}

void stroke_black(cairo_t* cr, double line_width)
{
    kv_gfx_set_color_rgb(cr, black);
    cairo_set_line_width(cr, line_width);
    cairo_stroke(cr);
}

// points must hold at least one point, and the path is closed back to the first one.
void polygon(cairo_t* cr, const double (*points)[2], int count)
{
    cairo_move_to(cr, points[0][0], points[0][1]);
    for (int i = 1; i < count; i++)
        cairo_line_to(cr, points[i][0], points[i][1]);
    cairo_close_path(cr);
}

// Points to the lower left: the body from (0.41, 0.69) to (0.84, 0.21),
// the tip at (0.39, 0.86).
void draw_pencil(cairo_t* cr)
{
    static const double body[][2] = {{0.34, 0.62}, {0.76, 0.14}, {0.91, 0.28}, {0.48, 0.76}};
    polygon(cr, body, 4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    fill_and_outline(cr, 0xFF9E00, 0.116);
    // The outline is stroked over the fill and so spills half its width both inside and outside
    // the body. Filling the body again without an outline covers the inner half, leaving the
    // outline only around the outside.
    polygon(cr, body, 4);
    kv_gfx_set_color_rgb(cr, 0xFF9E00);
    cairo_fill(cr);
    static const double tip[][2] = {{0.36, 0.66}, {0.46, 0.74}, {0.39, 0.86}};
    // The tip is drawn last, over the lower end of the body and its outline.
    polygon(cr, tip, 3);
    kv_gfx_set_color_rgb(cr, 0xC98B3E);
    cairo_fill(cr);
}

void draw_freehand_line(cairo_t* cr)
{
    cairo_move_to(cr, 0.05, 0.6);
    cairo_curve_to(cr, 0.2, 0.15, 0.35, 0.2, 0.5, 0.5);
    cairo_curve_to(cr, 0.65, 0.8, 0.8, 0.75, 0.95, 0.3);
    stroke_black(cr, 0.077);
    draw_pencil(cr);
}

// top sets where the vertical stroke starts: 0.1 gives the polyline icon, while 0.3 leaves room
// for the arrow head above it.
void draw_polyline(cairo_t* cr, double top)
{
    cairo_move_to(cr, 0.1, top);
    cairo_line_to(cr, 0.1, 0.9);
    cairo_line_to(cr, 0.9, 0.9);
    cairo_line_to(cr, 0.9, 0.5);
    stroke_black(cr, 0.077);
}

void draw_arrow(cairo_t* cr)
{
    draw_polyline(cr, 0.3);
    // The head is centred on x = 0.1 above the line's top at 0.3; its left corner lies slightly
    // outside the square.
    static const double head[][2] = {{0.1, 0.08}, {0.24, 0.34}, {-0.04, 0.34}};
    polygon(cr, head, 3);
    kv_gfx_set_color_rgb(cr, black);
    cairo_fill(cr);
}

// In hundredths of the square.
void draw_symbol_tag(cairo_t* cr)
{
    // The path is built in scaled units and the scale is restored before filling. The line width
    // 0.06 therefore stays in unit-square terms rather than hundredths.
    cairo_save(cr);
    cairo_scale(cr, 0.01, 0.01);
    cairo_new_path(cr);
    // The arc from 0.85π to 2.15π forms the rounded top. The two curves narrow into a stem ending
    // at y 82, where the base rectangle, 10 high, begins.
    cairo_arc(cr, 50, 30, 22, G_PI * 0.85, G_PI * 2.15);
    cairo_curve_to(cr, 68, 50, 56, 60, 55, 82);
    cairo_line_to(cr, 45, 82);
    cairo_curve_to(cr, 44, 60, 32, 50, 31, 41);
    cairo_close_path(cr);
    cairo_rectangle(cr, 10, 82, 80, 10);
    cairo_restore(cr);
    fill_and_outline(cr, light_grey, 0.06);
}

void draw_freehand_area(cairo_t* cr)
{
    cairo_move_to(cr, 0.5, 0.08);
    cairo_curve_to(cr, 0.62, 0.06, 0.72, 0.14, 0.8, 0.2);
    cairo_curve_to(cr, 0.9, 0.28, 0.95, 0.4, 0.9, 0.5);
    cairo_curve_to(cr, 0.86, 0.6, 0.94, 0.72, 0.84, 0.82);
    cairo_curve_to(cr, 0.74, 0.92, 0.6, 0.88, 0.5, 0.92);
    cairo_curve_to(cr, 0.38, 0.96, 0.24, 0.92, 0.16, 0.82);
    cairo_curve_to(cr, 0.08, 0.72, 0.12, 0.6, 0.08, 0.5);
    cairo_curve_to(cr, 0.04, 0.38, 0.1, 0.26, 0.2, 0.18);
    cairo_curve_to(cr, 0.3, 0.1, 0.4, 0.1, 0.5, 0.08);
    cairo_close_path(cr);
    fill_and_outline(cr, beige, 0.06);
    draw_pencil(cr);
}

void draw_polygon(cairo_t* cr)
{
    static const double corners[][2] = {{0.3, 0.08}, {0.7, 0.16}, {0.92, 0.1}, {0.84, 0.5},
                                        {0.92, 0.88}, {0.5, 0.76}, {0.1, 0.92}, {0.18, 0.46}};
    polygon(cr, corners, 8);
    fill_and_outline(cr, beige, 0.06);
}

void draw_ellipse(cairo_t* cr)
{
    cairo_new_path(cr);
    cairo_arc(cr, 0.5, 0.5, 0.46, 0, 2 * G_PI);
    fill_and_outline(cr, beige, 0.06);
}

void draw_rectangle(cairo_t* cr)
{
    cairo_rectangle(cr, 0.1, 0.1, 0.8, 0.8);
    fill_and_outline(cr, beige, 0.06);
}

void draw_remark_tag(cairo_t* cr)
{
    static const double triangle[][2] = {{0.5, 0.06}, {0.96, 0.9}, {0.04, 0.9}};
    polygon(cr, triangle, 3);
    fill_and_outline(cr, 0xFFFF40, 0.054);
    static const double bar[][2] = {{0.45, 0.32}, {0.55, 0.32}, {0.52, 0.66}, {0.48, 0.66}};
    polygon(cr, bar, 4);
    cairo_rectangle(cr, 0.45, 0.72, 0.1, 0.1);
    kv_gfx_set_color_rgb(cr, black);
    cairo_fill(cr);
}

void draw_text_tag(cairo_t* cr)
{
    cairo_rectangle(cr, 0.1, 0.1, 0.8, 0.12);
    cairo_rectangle(cr, 0.4, 0.2, 0.2, 0.7);
    kv_gfx_set_color_rgb(cr, black);
    cairo_fill(cr);
}

// In hundredths of the square with the y axis upward.
void draw_hand(cairo_t* cr)
{
    cairo_save(cr);
    // Translating by 1 and then scaling y by -0.01 maps y 0 to the bottom of the square and y 100
    // to its top.
    cairo_translate(cr, 0, 1);
    cairo_scale(cr, 0.01, -0.01);
    cairo_new_path(cr);
    cairo_move_to(cr, 30, 4);
    cairo_curve_to(cr, 26, 16, 14, 30, 6, 44);
    cairo_curve_to(cr, 2, 52, 12, 56, 18, 50);
    cairo_line_to(cr, 26, 40);
    cairo_line_to(cr, 24, 84);
    cairo_curve_to(cr, 24, 92, 34, 92, 34, 84);
    cairo_line_to(cr, 36, 58);
    cairo_line_to(cr, 40, 92);
    cairo_curve_to(cr, 40, 100, 50, 100, 50, 92);
    cairo_line_to(cr, 50, 58);
    cairo_line_to(cr, 58, 90);
    cairo_curve_to(cr, 60, 98, 70, 96, 68, 88);
    cairo_line_to(cr, 64, 56);
    cairo_line_to(cr, 76, 80);
    cairo_curve_to(cr, 80, 88, 90, 84, 86, 76);
    cairo_curve_to(cr, 80, 56, 78, 30, 70, 4);
    cairo_close_path(cr);
    cairo_restore(cr);
    fill_and_outline(cr, 0xFFFFFF, 0.045);
}

void draw_eraser(cairo_t* cr)
{
    // Three faces share their edges and are drawn top, front, then side, each with a different
    // fill.
    static const double top[][2] = {{0.1, 0.56}, {0.52, 0.14}, {0.9, 0.34}, {0.48, 0.76}};
    static const double front[][2] = {{0.1, 0.56}, {0.48, 0.76}, {0.48, 0.92}, {0.1, 0.72}};
    static const double side[][2] = {{0.48, 0.76}, {0.9, 0.34}, {0.9, 0.5}, {0.48, 0.92}};
    polygon(cr, top, 4);
    fill_and_outline(cr, light_grey, 0.061);
    polygon(cr, front, 4);
    fill_and_outline(cr, beige, 0.061);
    polygon(cr, side, 4);
    fill_and_outline(cr, dark_grey, 0.061);
}

void draw_id(cairo_t* cr)
{
    // Overrides the round cap and join set by draw_tool_icon, so the open stroke ends flat and the
    // joins are mitred.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    cairo_new_path(cr);
    const double left = 0.26, top = 0.26, side = 0.48, radius = 0.2;
    // Four quarter arcs of radius 0.2 sit at the corners of a 0.48 square starting at 0.26. cairo
    // joins each arc to the previous one with a straight side 0.08 long, giving a rounded square.
    cairo_arc(cr, left + side - radius, top + radius, radius, -G_PI / 2, 0);
    cairo_arc(cr, left + side - radius, top + side - radius, radius, 0, G_PI / 2);
    cairo_arc(cr, left + radius, top + side - radius, radius, G_PI / 2, G_PI);
    cairo_arc(cr, left + radius, top + radius, radius, G_PI, 3 * G_PI / 2);
    cairo_close_path(cr);
    fill_and_outline(cr, light_grey, 0.06);
    cairo_move_to(cr, 0.38, 0.38);
    cairo_line_to(cr, 0.38, 0.62);
    cairo_move_to(cr, 0.47, 0.38);
    cairo_line_to(cr, 0.47, 0.62);
    cairo_curve_to(cr, 0.66, 0.62, 0.66, 0.38, 0.47, 0.38);
    cairo_close_path(cr);
    stroke_black(cr, 0.07);
}

}  // namespace

void draw_tool_icon(cairo_t* cr, int tool)
{
    using Draw = void (*)(cairo_t*);
    // Entries follow tool-bar order. The polyline entry is a lambda because draw_polyline needs
    // its top argument.
    static const Draw draws[] = {
        draw_freehand_line, [](cairo_t* c) { draw_polyline(c, 0.1); }, draw_arrow, draw_symbol_tag,
        draw_freehand_area, draw_polygon, draw_ellipse, draw_rectangle, draw_remark_tag, draw_text_tag,
        draw_hand, draw_eraser, draw_id,
    };
    // Out-of-range indices, including -1, draw nothing, so the size of the table bounds tool.
    if (tool < 0 || tool >= static_cast<int>(G_N_ELEMENTS(draws)))
        return;
    cairo_save(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    draws[tool](cr);
    cairo_restore(cr);
}
