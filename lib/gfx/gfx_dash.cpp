// Dashed strokes of paths that reach far beyond the clip. cairo walks each
// dash of a path whether it can be seen or not, so a dashed line a few
// million pixels long keeps it busy for a good part of a second. Such a path
// is stroked within the clip alone, grown by a margin that holds every join
// and cap. Each stretch outside that box becomes a short way round along its
// edge, as long as the stretch modulo the dash period: every subpath stays
// one subpath, keeps its joins and its closing, and comes back into the box
// with its dashes in step.

#include "gfx/gfx_internal.h"

#include "foundation/gfx_cairo.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <numeric>
#include <vector>

namespace {

using kv::gfx::Vec;

// How far a dashed path may reach beyond the clip and still be left to
// cairo: beyond any view the Editor shows, so that ordinary drawing stays
// cairo's own, and near enough to be walked at once.
constexpr double far_beyond_clip = 32768;

// The mark of contexts that only measure ink.
const cairo_user_data_key_t measuring_key{};

struct Box {
    double left, top, right, bottom;
};

Box grown(const Box& box, double d)
{
    return {box.left - d, box.top - d, box.right + d, box.bottom + d};
}

bool holds(const Box& box, Vec p)
{
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

// The part of the segment p + t (q - p), 0 <= t <= 1, that lies in the box,
// from t0 to t1; false when none does.
bool clip_segment(const Box& box, Vec p, Vec q, double* t0, double* t1)
{
    *t0 = 0;
    *t1 = 1;
    const double delta[] = {q.x - p.x, q.y - p.y};
    const double low[] = {box.left - p.x, box.top - p.y};
    const double high[] = {box.right - p.x, box.bottom - p.y};
    for (int i = 0; i < 2; i++) {
        if (delta[i] == 0) {
            if (low[i] > 0 || high[i] < 0)
                return false;
            continue;
        }
        const double a = low[i] / delta[i];
        const double b = high[i] / delta[i];
        *t0 = std::max(*t0, std::min(a, b));
        *t1 = std::min(*t1, std::max(a, b));
    }
    return *t0 <= *t1;
}

// The sides of a box clockwise from the top, as the directions out of it.
constexpr Vec outward[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};

// The side of the box nearest a point on its edge.
int side_of(const Box& box, Vec p)
{
    const double distance[] = {std::fabs(p.y - box.top), std::fabs(p.x - box.right), std::fabs(p.y - box.bottom),
                               std::fabs(p.x - box.left)};
    return int(std::min_element(std::begin(distance), std::end(distance)) - std::begin(distance));
}

// How far along the box's edge, clockwise from its top-left corner, a point
// on the edge lies.
double along_edge(const Box& box, Vec p)
{
    const double width = box.right - box.left;
    const double height = box.bottom - box.top;
    switch (side_of(box, p)) {
    case 0:
        return p.x - box.left;
    case 1:
        return width + p.y - box.top;
    case 2:
        return 2 * width + height - (p.x - box.left);
    default:
        return 2 * (width + height) - (p.y - box.top);
    }
}

// Rebuilds a path, element by element, within a box, as the file comment
// tells. Lengths are counted as cairo counts them for its dashes: along
// curves flattened at the context's tolerance, between points on its grid of
// 1/256 device pixel. The context's own path serves as scratch.
class BoxedPath {
public:
    BoxedPath(cairo_t* cr, const Box& box, double period) : cr_(cr), box_(box), period_(period) {}

    void move_to(Vec p)
    {
        start_ = current_ = p;
        travelled_ = 0;
        begun_ = in_box_ = closable_ = false;
    }

    void line_to(Vec q)
    {
        const Vec p = current_;
        const double before = travelled_;
        travelled_ += length(q - p);
        current_ = q;
        double t0, t1;
        if (!clip_segment(box_, p, q, &t0, &t1) || (!in_box_ && t0 == t1))
            return;
        if (!in_box_) {
            reach(p + t0 * (q - p), before == 0 && t0 == 0);
            // In step at q: the point reached lies on cairo's grid, a little
            // off the segment.
            keep_in_step(travelled_ - length(q - pen_));
        }
        add_line(t1 < 1 ? p + t1 * (q - p) : q);
        in_box_ = t1 == 1;
    }

    void curve_to(Vec b, Vec c, Vec d)
    {
        const std::vector<Vec> pieces = flattened(b, c, d);
        if (!(holds(box_, current_) && holds(box_, b) && holds(box_, c) && holds(box_, d))) {
            for (const Vec& q : pieces)
                line_to(q);
            return;
        }
        // Within the box the curve stays a curve, so that its joins are
        // cairo's own.
        if (!in_box_) {
            reach(current_, travelled_ == 0);
            keep_in_step(travelled_);
        }
        double curve_length = 0;
        Vec at = current_;
        for (const Vec& q : pieces) {
            curve_length += length(q - at);
            at = q;
        }
        add(CAIRO_PATH_CURVE_TO, {b, c, d});
        travelled_ += curve_length;
        drawn_ += curve_length;
        pen_ = current_ = d;
        in_box_ = true;
    }

    void close_path()
    {
        line_to(start_);
        if (closable_ && in_box_)
            add(CAIRO_PATH_CLOSE_PATH, {});
    }

    // The rebuilt path, valid while this lives.
    cairo_path_t path() { return {CAIRO_STATUS_SUCCESS, data_.data(), int(data_.size())}; }

private:
    void add(cairo_path_data_type_t type, std::initializer_list<Vec> points)
    {
        cairo_path_data_t header;
        header.header.type = type;
        header.header.length = int(points.size()) + 1;
        data_.push_back(header);
        for (const Vec& p : points) {
            cairo_path_data_t point;
            point.point.x = p.x;
            point.point.y = p.y;
            data_.push_back(point);
        }
    }

    // The point cairo keeps for p.
    Vec on_grid(Vec p) const
    {
        cairo_new_path(cr_);
        cairo_move_to(cr_, p.x, p.y);
        cairo_get_current_point(cr_, &p.x, &p.y);
        return p;
    }

    // The ends of the pieces cairo flattens the curve from the current
    // point into.
    std::vector<Vec> flattened(Vec b, Vec c, Vec d) const
    {
        cairo_new_path(cr_);
        cairo_move_to(cr_, current_.x, current_.y);
        cairo_curve_to(cr_, b.x, b.y, c.x, c.y, d.x, d.y);
        kv::CairoPathPtr flat(cairo_copy_path_flat(cr_));
        std::vector<Vec> ends;
        for (int i = 0; i < flat->num_data; i += flat->data[i].header.length) {
            if (flat->data[i].header.type == CAIRO_PATH_LINE_TO)
                ends.push_back({flat->data[i + 1].point.x, flat->data[i + 1].point.y});
        }
        if (ends.empty())
            ends.push_back(d);
        return ends;
    }

    void add_line(Vec p)
    {
        p = on_grid(p);
        add(CAIRO_PATH_LINE_TO, {p});
        drawn_ += length(p - pen_);
        pen_ = p;
    }

    // Comes to a point of the box's edge, or of its inside when the subpath
    // begins there (`at_start`: at its very start, so that it may close).
    void reach(Vec point, bool at_start)
    {
        if (begun_) {
            walk_edge_to(point);
            return;
        }
        pen_ = on_grid(point);
        add(CAIRO_PATH_MOVE_TO, {pen_});
        drawn_ = 0;
        begun_ = true;
        closable_ = at_start;
    }

    // Clockwise along the box's edge from where the path left it.
    void walk_edge_to(Vec point)
    {
        const double width = box_.right - box_.left;
        const double height = box_.bottom - box_.top;
        const Vec corners[] = {{box_.left, box_.top}, {box_.right, box_.top}, {box_.right, box_.bottom},
                               {box_.left, box_.bottom}};
        const double corners_along[] = {0, width, width + height, 2 * width + height};
        const double around = 2 * (width + height);
        const double from = along_edge(box_, pen_);
        double to = along_edge(box_, point);
        if (to < from)
            to += around;
        for (int i = 0; i < 8; i++) {
            const double along = corners_along[i % 4] + (i < 4 ? 0 : around);
            if (along > from && along < to)
                add_line(corners[i % 4]);
        }
        add_line(point);
    }

    // Goes out of the box and back, so far that the rebuilt subpath has come
    // as far as the original one at `travelled`, modulo the dash period. A
    // tip a little to the side comes closer than cairo's grid allows
    // straight out: within a small part of the 1/512 pixel by which cairo
    // tells whether a dash has ended at a corner.
    void keep_in_step(double travelled)
    {
        const double extra = std::fmod(std::fmod(travelled - drawn_, period_) + period_, period_);
        const Vec base = pen_;
        const int side = side_of(box_, base);
        const Vec out = outward[side];
        const Vec aside = outward[(side + 1) % 4];
        const double half = extra / 2;
        Vec tip = base;
        double error = extra;
        for (int i = 0; i < 64 && i / 256.0 <= half && error > 1e-6; i++) {
            const double off = i / 256.0;
            const Vec candidate = on_grid(base + std::sqrt(half * half - off * off) * out + off * aside);
            const double candidate_error = std::fabs(2 * length(candidate - base) - extra);
            if (candidate_error < error) {
                error = candidate_error;
                tip = candidate;
            }
        }
        if (tip.x != base.x || tip.y != base.y) {
            add_line(tip);
            add_line(base);
        }
    }

    cairo_t* cr_;
    Box box_;
    double period_;
    std::vector<cairo_path_data_t> data_;
    // The original subpath: where it started, where it is and how long it
    // has come.
    Vec start_{};
    Vec current_{};
    double travelled_ = 0;
    // The rebuilt one: where it is and how long it has come.
    Vec pen_{};
    double drawn_ = 0;
    bool begun_ = false;
    bool in_box_ = false;    // and at the original's current point
    bool closable_ = false;  // begun at the original's start
};

Vec point_at(const cairo_path_data_t* element, int i)
{
    return {element[i].point.x, element[i].point.y};
}

// Strokes a path that reaches far beyond the clip, as the file comment
// tells; false when the path cannot be copied.
bool stroke_within_clip(cairo_t* cr, const Box& clip, double period)
{
    kv::CairoPathPtr original(cairo_copy_path(cr));
    if (original->status != CAIRO_STATUS_SUCCESS)
        return false;
    const double margin = std::ceil(cairo_get_line_width(cr) * std::max(cairo_get_miter_limit(cr), 2.0) + 2);
    BoxedPath boxed(cr, grown(clip, margin), period);
    for (int i = 0; i < original->num_data; i += original->data[i].header.length) {
        const cairo_path_data_t* element = &original->data[i];
        switch (element->header.type) {
        case CAIRO_PATH_MOVE_TO:
            boxed.move_to(point_at(element, 1));
            break;
        case CAIRO_PATH_LINE_TO:
            boxed.line_to(point_at(element, 1));
            break;
        case CAIRO_PATH_CURVE_TO:
            boxed.curve_to(point_at(element, 1), point_at(element, 2), point_at(element, 3));
            break;
        case CAIRO_PATH_CLOSE_PATH:
            boxed.close_path();
            break;
        }
    }
    cairo_new_path(cr);
    const cairo_path_t rebuilt = boxed.path();
    cairo_append_path(cr, &rebuilt);
    cairo_stroke(cr);
    cairo_append_path(cr, original.get());
    return true;
}

}  // namespace

namespace kv::gfx {

void measure_without_dashes(cairo_t* cr)
{
    cairo_set_user_data(cr, &measuring_key, cr, nullptr);
}

void stroke_preserve(cairo_t* cr)
{
    const int count = cairo_get_dash_count(cr);
    if (count == 0) {
        cairo_stroke_preserve(cr);
        return;
    }
    std::vector<double> dashes(count);
    double offset = 0;
    cairo_get_dash(cr, dashes.data(), &offset);
    if (cairo_get_user_data(cr, &measuring_key)) {
        clear_dash(cr);
        cairo_stroke_preserve(cr);
        cairo_set_dash(cr, dashes.data(), count, offset);
        return;
    }
    Box clip, path;
    cairo_clip_extents(cr, &clip.left, &clip.top, &clip.right, &clip.bottom);
    cairo_path_extents(cr, &path.left, &path.top, &path.right, &path.bottom);
    const Box near = grown(clip, far_beyond_clip);
    if (holds(near, {path.left, path.top}) && holds(near, {path.right, path.bottom})) {
        cairo_stroke_preserve(cr);
        return;
    }
    // An odd number of dashes repeats with on and off swapped.
    const double period = std::accumulate(dashes.begin(), dashes.end(), 0.0) * (count % 2 ? 2 : 1);
    if (!stroke_within_clip(cr, clip, period))
        cairo_stroke_preserve(cr);
}

}  // namespace kv::gfx
