/*
 * Hit-tests what the view painter drew. Tags, ID labels and close-ups are tested against
 * rectangles that drawing stored in the model, in integer device coordinates. Figures are tested
 * geometrically in view coordinates, with a tolerance of ten device pixels converted by the scale.
 * view_painter_pick_from_mark reports what one mark appearance has under the point and how near it
 * is. view_painter_pick_mark walks the state's display list and keeps the nearest appearance. A
 * distance of -1 means a miss, and a rectangle hit counts as 0.
 */
#include "editor/view_painter.h"
#include "editor/view_painter_internal.h"

#include "foundation/dlist.h"
#include "model/closeup.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/tag.h"
#include "model/view.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Pos {
    double x;
    double y;
};

// Any negative distance is a miss; callers test d >= 0.
constexpr double kNoHit = -1;

// Absolute positions: each stored point plus the figure's offset.
std::vector<Pos> points_of(const KvFigure* figure)
{
    std::vector<Pos> points;
    KV_DLIST_FOR(point, figure->points_head)
        points.push_back({point->x + figure->offset_x, point->y + figure->offset_y});
    return points;
}

// The perpendicular distance to the line through P and Q while the point
// projects onto the segment or within `tolerance` beyond its ends; a
// segment of no length is a point.
double segment_distance(Pos p, Pos q, Pos at, double tolerance)
{
    const double dx = q.x - p.x;
    const double dy = q.y - p.y;
    const double length = std::hypot(dx, dy);
    // The negated test also sends a NaN length to the point case. This case ignores the tolerance;
    // the caller's d <= tolerance check filters it.
    if (!(length > 0))
        return std::hypot(at.x - p.x, at.y - p.y);
    // t is the signed projection length along PQ. Example: P=(0,0), Q=(10,0), point (12,3),
    // tolerance 5. Then t=12, which is below 10+5, so the result is |12*0-3*10|/10 = 3.
    const double t = ((at.x - p.x) * dx + (at.y - p.y) * dy) / length;
    if (t < -tolerance || t >= length + tolerance)
        return kNoHit;
    return std::fabs((at.x - p.x) * dy - (at.y - p.y) * dx) / length;
}

// Returns the smallest hit over consecutive segments, plus the segment from the last point back to
// the first when closed. A single point gives no segments unless closed, in which case it becomes
// a zero-length segment measured as a point.
double polyline_distance(const std::vector<Pos>& points, bool closed, Pos at, double tolerance)
{
    double best = kNoHit;
    auto take = [&](Pos p, Pos q) {
        const double d = segment_distance(p, q, at, tolerance);
        if (d >= 0 && (best < 0 || d < best))
            best = d;
    };
    for (size_t i = 1; i < points.size(); i++)
        take(points[i - 1], points[i]);
    if (closed && !points.empty())
        take(points.back(), points.front());
    return best;
}

// Along the ray from the centre to the point; a flat ellipse is the
// segment it has become, and the centre itself is nearest to the ends of
// the shorter half-axis.
double ellipse_distance(Pos corner1, Pos corner2, Pos at, double tolerance)
{
    const Pos c = {(corner1.x + corner2.x) / 2, (corner1.y + corner2.y) / 2};
    const double a = (corner2.x - corner1.x) / 2;
    const double b = (corner2.y - corner1.y) / 2;
    // With a zero half-axis the ellipse is drawn as its diagonal through the centre, so it is
    // tested as that segment.
    if (a == 0 || b == 0)
        return segment_distance({c.x - a, c.y - b}, {c.x + a, c.y + b}, at, tolerance);
    const double dx = at.x - c.x;
    const double dy = at.y - c.y;
    // k is the point's normalised radius: 1 on the curve. So (dx/k, dy/k) is where the ray from
    // the centre meets the ellipse. Example: a=4, b=2, point 8 to the right of the centre: k=2,
    // distance |4-8| = 4. The tolerance is applied by the caller.
    const double k = std::sqrt((dx / a) * (dx / a) + (dy / b) * (dy / b));
    if (!(k > 0))
        return std::min(std::fabs(a), std::fabs(b));
    return std::hypot(dx / k - dx, dy / k - dy);
}

// Hits only the outline. The point must lie inside the box grown by the tolerance and within the
// tolerance of an edge line. The first edge in top, bottom, left, right order that qualifies gives
// the distance, not the smallest one. A point deep inside is a miss.
double rectangle_distance(Pos corner1, Pos corner2, Pos at, double tolerance)
{
    const double left = std::min(corner1.x, corner2.x);
    const double right = std::max(corner1.x, corner2.x);
    const double top = std::min(corner1.y, corner2.y);
    const double bottom = std::max(corner1.y, corner2.y);
    if (at.x < left - tolerance || at.x > right + tolerance || at.y < top - tolerance
        || at.y > bottom + tolerance)
        return kNoHit;
    for (const double d : {std::fabs(at.y - top), std::fabs(at.y - bottom), std::fabs(at.x - left),
                           std::fabs(at.x - right)}) {
        if (d <= tolerance)
            return d;
    }
    return kNoHit;
}

// Polygons are always closed; lines only when the figure says so. Ellipses and rectangles need two
// corner points, and any other kind is a miss.
double figure_distance(const KvFigure* figure, Pos at, double tolerance)
{
    const std::vector<Pos> points = points_of(figure);
    switch (figure->kind) {
    case KV_FIGURE_KIND_LINE:
        return polyline_distance(points, figure->closed, at, tolerance);
    case KV_FIGURE_KIND_POLYGON:
        return polyline_distance(points, true, at, tolerance);
    case KV_FIGURE_KIND_ELLIPSE:
        return points.size() >= 2 ? ellipse_distance(points[0], points[1], at, tolerance) : kNoHit;
    case KV_FIGURE_KIND_RECTANGLE:
        return points.size() >= 2 ? rectangle_distance(points[0], points[1], at, tolerance) : kNoHit;
    default:
        return kNoHit;
    }
}

// Returns the first tag in list order whose rectangle from the last draw contains the point.
template <class Tag>
Tag* tag_at(Tag* head, int x, int y)
{
    KV_DLIST_FOR(tag, head) {
        if (kv_rectangle_test(&tag->rectangle, x, y))
            return tag;
    }
    return nullptr;
}

bool id_label_at(const KvReport* report, const KvMarkAppearance* appearance, int x, int y)
{
    const KvMark* mark = appearance->mark;
    if (!mark)
        return false;
    // When the report links this mark, the appearance's own placed flag counts; otherwise the
    // mark's removal flag counts. The rectangle tested is the mark's own ID label rectangle either
    // way.
    const bool in_report = report && kv_report_get_mark_appearance_for_mark(report, mark);
    const int placed = in_report ? appearance->id_placed : mark->removal_id_placed;
    return placed && kv_rectangle_test(&mark->id_label_rectangle, x, y);
}

}  // namespace

double view_painter_pick_from_mark(KvReport* report, KvMarkAppearance* appearance, double scale, double device_x,
                                   double device_y, double view_x, double view_y, KvFigure** figure,
                                   KvTexttag** text_tag, KvRemarktag** remark_tag, KvSymboltag** symbol_tag,
                                   int* id)
{
    KvFigure* figure_hit = nullptr;
    KvTexttag* text_tag_hit = nullptr;
    KvRemarktag* remark_tag_hit = nullptr;
    KvSymboltag* symbol_tag_hit = nullptr;
    int id_hit = 0;
    double distance = kNoHit;

    const int x = view_painter_device_int(device_x);
    const int y = view_painter_device_int(device_y);
    // Short-circuit order is remark tags, then text tags, then symbol tags, so at most one tag
    // pointer is set.
    if ((remark_tag_hit = tag_at(appearance->remarktags_head, x, y))
        || (text_tag_hit = tag_at(appearance->texttags_head, x, y))
        || (symbol_tag_hit = tag_at(appearance->symboltags_head, x, y))) {
        distance = 0;
    } else if (id_label_at(report, appearance, x, y)) {
        id_hit = 1;
        distance = 0;
    } else {
        // Ten device pixels in view units: at scale 2 the tolerance is 5. A zero, negative or NaN
        // scale gives a tolerance that is not finite or not positive, and figures are skipped.
        const double tolerance = 10 / scale;
        if (std::isfinite(tolerance) && tolerance > 0) {
            KV_DLIST_FOR(candidate, appearance->figures_head) {
                const double d = figure_distance(candidate, {view_x, view_y}, tolerance);
                // The explicit d <= tolerance check catches point-like segments and ellipses,
                // whose distances ignore the tolerance. Among figures in range, the strictly
                // nearest wins and ties keep the earlier one.
                if (d >= 0 && d <= tolerance && (distance < 0 || d < distance)) {
                    distance = d;
                    figure_hit = candidate;
                }
            }
        }
    }
    // Each out argument given is always written, with NULL or 0 when that kind was not hit.
    if (figure)
        *figure = figure_hit;
    if (text_tag)
        *text_tag = text_tag_hit;
    if (remark_tag)
        *remark_tag = remark_tag_hit;
    if (symbol_tag)
        *symbol_tag = symbol_tag_hit;
    if (id)
        *id = id_hit;
    return distance;
}

KvMarkAppearance* view_painter_pick_mark(ViewPainterState* state, int labels_only, double scale,
                                         double device_x, double device_y, double view_x, double view_y)
{
    // The display list is freed when marks goes out of scope.
    MarkDisplayListPtr marks = view_painter_mark_display_list(state);
    const int x = view_painter_device_int(device_x);
    const int y = view_painter_device_int(device_y);
    KvMarkAppearance* picked = nullptr;
    // Starting at 99999 ignores hits at that distance or beyond. The strict comparison keeps the
    // earlier item on ties, so a 0 hit is never replaced.
    double best = 99999;
    KV_DLIST_FOR(item, marks->items_head) {
        KvMarkAppearance* appearance = item->mark_appearance;
        // Label mode returns the first item whose mark's ID label rectangle holds the point,
        // without the placed check that view_painter_pick_from_mark applies.
        if (labels_only) {
            if (appearance->mark && kv_rectangle_test(&appearance->mark->id_label_rectangle, x, y))
                return appearance;
            continue;
        }
        const double d = view_painter_pick_from_mark(state->report, appearance, scale, device_x, device_y, view_x,
                                                     view_y, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (d >= 0 && d < best) {
            best = d;
            picked = appearance;
        }
    }
    return picked;
}

KvCloseup* view_painter_pick_closeup(KvViewAppearance* view_appearance, int closeups_hidden, double device_x,
                                     double device_y)
{
    // No close-up is picked while close-ups are hidden or no view is shown. Otherwise the first
    // close-up whose stored rectangle holds the point wins.
    if (closeups_hidden || !view_appearance)
        return nullptr;
    const int x = view_painter_device_int(device_x);
    const int y = view_painter_device_int(device_y);
    KV_DLIST_FOR(closeup, view_appearance->closeups_head) {
        if (kv_rectangle_test(&closeup->rectangle, x, y))
            return closeup;
    }
    return nullptr;
}
