/*
 * Points and figures as records: a figure owns a doubly linked list of points, which the record
 * templates clone and destroy along with it. Two figures compare by their attributes and then by
 * their points, with each figure's move offset added to its own points.
 */
#include "model/figure.h"

#include "model/record.h"

namespace kv::record {

template <>
struct Owned<KvPoint> : OwnsNothing {};

template <>
struct Owned<KvFigure> : OwnsNothing {
    static constexpr std::tuple lists{
        List<KvFigure, KvPoint>{&KvFigure::points_head, &KvFigure::points_tail, kv_point_clone, kv_point_destroy}};
};

}  // namespace kv::record

KV_RECORD_FAMILY(kv_point, KvPoint)

KvPoint* kv_point_new(double x, double y)
{
    KvPoint* point = kv::record::create<KvPoint>();
    point->x = x;
    point->y = y;
    return point;
}

KV_RECORD_FAMILY(kv_figure, KvFigure)

KvFigure* kv_figure_new(void)
{
    return kv::record::create<KvFigure>();
}

KV_RECORD_ADD(kv_figure_add_point, KvFigure, KvPoint, points_tail)

int kv_figure_is_different(const KvFigure* a, const KvFigure* b)
{
    if (a->kind != b->kind || a->line_type != b->line_type || a->arrow != b->arrow || a->closed != b->closed
        || a->pattern_number != b->pattern_number || a->pattern_level != b->pattern_level)
        return 1;
    // Where a point is drawn counts, so a figure being moved compares by its
    // displaced points. A NaN differs from everything.
    return kv::dlist::lists_differ(a->points_head, b->points_head, [&](const KvPoint* p, const KvPoint* q) {
        // The offsets are not compared on their own, so a point at x 0 with offset 5 matches a
        // point at x 5 with offset 0, because both give 5.
        return p->x + a->offset_x != q->x + b->offset_x || p->y + a->offset_y != q->y + b->offset_y;
    });
}
