#include "gfx/gfx.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_internal.h"
#include "gfx/gfx_pattern.h"
#include "model/figure.h"

#include <cmath>
#include <vector>

namespace {

using kv::gfx::dimmed_alpha;
using kv::gfx::full_circle;
using kv::gfx::Vec;

// What edit style and knobs add to the line width.
constexpr double border_width = 2.4;

// The zero vector stays zero.
Vec unit(Vec v)
{
    const double d = length(v);
    return d > 0 ? (1 / d) * v : Vec{0, 0};
}

// The tip and direction of an arrow's head.
struct Arrowhead {
    bool present = false;
    Vec tip{};
    double angle = 0;
};

struct Placement {
    double scale_x;
    double scale_y;
    int origin_x;
    int origin_y;
};

std::vector<Vec> device_points(const KvFigure* figure, const Placement& at)
{
    std::vector<Vec> points;
    KV_DLIST_FOR(point, figure->points_head) {
        points.push_back({(figure->offset_x + point->x) * at.scale_x - at.origin_x,
                          (figure->offset_y + point->y) * at.scale_y - at.origin_y});
    }
    return points;
}

// Damaged files may hold positions that no path can take.
bool all_drawable(const std::vector<Vec>& points)
{
    for (const Vec& point : points) {
        if (!kv::gfx::is_drawable(point.x) || !kv::gfx::is_drawable(point.y))
            return false;
    }
    return true;
}

bool is_known_kind(int kind)
{
    return kind >= KV_FIGURE_KIND_LINE && kind <= KV_FIGURE_KIND_POLYGON;
}

bool is_known_line_type(int line_type)
{
    return line_type >= KV_GFX_LINE_TYPE_SOLID && line_type <= KV_GFX_LINE_TYPE_NONE;
}

struct Box {
    double x, y, width, height;
};

// The box with the two points at opposite corners.
Box box_of(Vec a, Vec b)
{
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

void add_ellipse(cairo_t* cr, Vec a, Vec b)
{
    const Box box = box_of(a, b);
    // A circle in a vertically scaled space: the stroke is drawn later in
    // unscaled space, so its width stays even.
    const double factor = box.width > 0 ? box.height / box.width : 0;
    if (!(factor > 0 && std::isfinite(factor))) {
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        return;
    }
    cairo_save(cr);
    cairo_scale(cr, 1, factor);
    cairo_arc(cr, box.x + box.width / 2, (box.y + box.height / 2) / factor, box.width / 2, 0, full_circle);
    cairo_restore(cr);
}

void add_polygon(cairo_t* cr, const std::vector<Vec>& points, bool closed)
{
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); i++)
        cairo_line_to(cr, points[i].x, points[i].y);
    if (closed)
        cairo_close_path(cr);
}

// A smoothed line through the points: each segment a cubic Bézier whose
// handles, a third of the chord long, are parallel to the chord of the
// neighbouring points. The last point of an arrow is drawn back by the
// arrowhead's length, whose tip and angle go to `arrowhead`.
void add_curve(cairo_t* cr, const std::vector<Vec>& points, bool closed, bool straight, bool arrow,
               double arrow_length, Arrowhead* arrowhead)
{
    const size_t n = points.size();
    Vec current = closed ? points[n - 1] : points[0];
    Vec before = closed ? points[n - 2] : current;
    cairo_move_to(cr, current.x, current.y);
    if (arrow) {
        // A last segment that is skipped leaves the head at the last point,
        // pointing up.
        arrowhead->present = true;
        arrowhead->tip = points[n - 1];
    }
    for (size_t i = closed ? 0 : 1; i < n; i++) {
        Vec q = points[i];
        if (q == current)
            continue;
        const bool last = i == n - 1;
        if (last && arrow) {
            const Vec back = current - q;
            const double d = length(back);
            arrowhead->tip = q;
            arrowhead->angle = std::acos(back.y / d);
            if (back.x / d > 0)
                arrowhead->angle = full_circle - arrowhead->angle;
            if (!(d > arrow_length))
                continue;
            q = q + (arrow_length / d) * back;
        }
        if (straight) {
            cairo_line_to(cr, q.x, q.y);
        } else {
            const double handle = length(q - current) / 3;
            const Vec next = !last ? points[i + 1] : closed ? points[0] : q;
            const Vec first_direction =
                q == before ? Vec{current.y - before.y, before.x - current.x} : q - before;
            const Vec second_direction = next == current ? Vec{next.y - q.y, q.x - next.x} : current - next;
            const Vec c1 = current + handle * unit(first_direction);
            const Vec c2 = q + handle * unit(second_direction);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, q.x, q.y);
        }
        before = current;
        current = q;
    }
    if (closed)
        cairo_close_path(cr);
}

// Adds the figure's path; false for a kind that has none.
bool add_path(cairo_t* cr, const KvFigure* figure, const std::vector<Vec>& points, bool straight, bool edit_style,
              double arrow_length, Arrowhead* arrowhead)
{
    switch (figure->kind) {
    case KV_FIGURE_KIND_ELLIPSE:
        add_ellipse(cr, points[0], points[1]);
        return true;
    case KV_FIGURE_KIND_RECTANGLE: {
        const Box box = box_of(points[0], points[1]);
        cairo_rectangle(cr, box.x, box.y, box.width, box.height);
        return true;
    }
    case KV_FIGURE_KIND_POLYGON:
        // An open polygon being drawn shows no closing edge.
        add_polygon(cr, points, !edit_style);
        return true;
    case KV_FIGURE_KIND_LINE:
        add_curve(cr, points, figure->closed != 0, straight, figure->arrow != 0, arrow_length, arrowhead);
        return true;
    default:
        return false;
    }
}

// Replaces the path by the arrowhead's triangle: tip at the arrow's tip,
// base `length` wide and `length` back along the line.
void add_arrowhead(cairo_t* cr, const Arrowhead& arrowhead, double length)
{
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, arrowhead.tip.x, arrowhead.tip.y);
    cairo_rotate(cr, arrowhead.angle);
    cairo_move_to(cr, -length / 2, length);
    cairo_line_to(cr, 0, 0);
    cairo_line_to(cr, length / 2, length);
    cairo_close_path(cr);
    cairo_restore(cr);
}

void merge_grown(KvGfxRectangle* extents, double x1, double y1, double x2, double y2)
{
    if (extents)
        kv::gfx::merge_extents(extents, x1 - 1, y1 - 1, x2 + 1, y2 + 1);
}

void merge_fill_extents(cairo_t* cr, KvGfxRectangle* extents)
{
    double x1, y1, x2, y2;
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    merge_grown(extents, x1, y1, x2, y2);
}

void merge_stroke_extents(cairo_t* cr, KvGfxRectangle* extents)
{
    double x1, y1, x2, y2;
    cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    merge_grown(extents, x1, y1, x2, y2);
}

// Fills the current path with the figure's pattern, keeping the path, and
// returns the source to the mark colour.
bool fill_with_pattern(cairo_t* cr, const KvFigure* figure, guint32 color, double alpha, int line_scale,
                       const KvGfxBackground* background)
{
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    if (background)
        kv_gfx_background_fill(cr, background, 1);
    kv::CairoPatternPtr pattern(
        kv_gfx_pattern_create(figure->pattern_number, figure->pattern_level, color, alpha, line_scale));
    if (!pattern) {
        kv_error_append("Error fetching mark pattern.");
        return false;
    }
    // Tiles start at the device origin whatever the context's matrix.
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    cairo_pattern_set_matrix(pattern.get(), &matrix);
    cairo_set_source(cr, pattern.get());
    cairo_fill_preserve(cr);
    kv_gfx_set_transparent_color_rgb(cr, color, alpha);
    return true;
}

// The edit look: a white line with a black border, and the arrowhead
// outlined in black.
void stroke_outlined(cairo_t* cr, double width, const Arrowhead& arrowhead, double arrow_length,
                     KvGfxRectangle* extents)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    kv::gfx::stroke_preserve(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_width(cr, width - 2);
    kv::gfx::stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_width(cr, width - border_width);
    kv::gfx::stroke_preserve(cr);
    if (!arrowhead.present)
        return;
    add_arrowhead(cr, arrowhead, arrow_length);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, border_width);
    kv::gfx::clear_dash(cr);
    merge_stroke_extents(cr, extents);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

}  // namespace

int kv_gfx_draw_figure(cairo_t* cr, const KvFigure* figure, guint32 color, int dimmed, double scale_x,
                       double scale_y, int origin_x, int origin_y, int line_scale, int straight_segments,
                       KvGfxRectangle* extents, int keep_path, int edit_style, int knobs,
                       const KvGfxBackground* background)
{
    const std::vector<Vec> points = device_points(figure, {scale_x, scale_y, origin_x, origin_y});
    const bool outlined = edit_style || knobs;
    const bool known_line_type = is_known_line_type(figure->line_type);
    if (points.size() < 2 || !is_known_kind(figure->kind) || (!known_line_type && !outlined)
        || !all_drawable(points))
        return 1;
    const double arrow_length = line_scale / 12.0;
    const double alpha = dimmed ? dimmed_alpha : 1;

    cairo_save(cr);
    cairo_new_path(cr);
    Arrowhead arrowhead;
    add_path(cr, figure, points, straight_segments, edit_style, arrow_length, &arrowhead);
    kv::CairoPathPtr path(cairo_copy_path(cr));

    const bool no_line = figure->line_type == KV_GFX_LINE_TYPE_NONE || !known_line_type;
    kv_gfx_setup_line(cr, no_line ? KV_GFX_LINE_TYPE_SOLID : figure->line_type, line_scale);
    kv_gfx_set_transparent_color_rgb(cr, color, alpha);
    bool ok = true;
    if (!outlined && figure->pattern_number != 0
        && kv::gfx::pattern_can_exist(figure->pattern_number, figure->pattern_level))
        ok = fill_with_pattern(cr, figure, color, alpha, line_scale, background);
    if (ok) {
        double width = cairo_get_line_width(cr);
        if (outlined) {
            width += border_width;
            cairo_set_line_width(cr, width);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
        }
        if (extents)
            cairo_stroke_extents(cr, &extents->x, &extents->y, &extents->width, &extents->height);
        if (outlined) {
            stroke_outlined(cr, width, arrowhead, arrow_length, extents);
        } else if (!no_line) {
            kv::gfx::stroke_preserve(cr);
            if (arrowhead.present) {
                add_arrowhead(cr, arrowhead, arrow_length);
                merge_fill_extents(cr, extents);
                cairo_fill(cr);
            }
        }
        if (edit_style && figure->kind == KV_FIGURE_KIND_POLYGON)
            kv_gfx_draw_knob(cr, points[0].x, points[0].y, 0, extents);
        if (knobs) {
            for (const Vec& point : points)
                kv_gfx_draw_knob(cr, point.x, point.y, 0, extents);
        }
    }
    cairo_new_path(cr);
    if (ok && keep_path)
        cairo_append_path(cr, path.get());
    cairo_restore(cr);
    return ok;
}
