#pragma once

// Figures: the lines, areas, ellipses, rectangles and polygons of a mark
// appearance, each a list of points in view pixels.

#include <glib.h>

enum {
    KV_FIGURE_KIND_LINE = 0,       // through its points: lines, arrows, areas
    KV_FIGURE_KIND_ELLIPSE = 1,    // two opposite corner points
    KV_FIGURE_KIND_RECTANGLE = 2,  // two opposite corner points
    KV_FIGURE_KIND_POLYGON = 3,
};

struct KvPoint {
    double x;
    double y;
    KvPoint* prev;
    KvPoint* next;
};

struct KvFigure {
    gint32 kind;            // KV_FIGURE_KIND_*
    gint32 line_type;
    gint32 arrow;           // ends in an arrow head
    gint32 closed;          // closed into an area
    gint32 pattern_number;
    gint32 pattern_level;
    // Added to every point while the figure is being moved; never stored.
    double offset_x;
    double offset_y;
    KvPoint* points_head;
    KvPoint* points_tail;
    KvFigure* prev;
    KvFigure* next;
};

KvPoint* kv_point_new(double x, double y);
KvPoint* kv_point_clone(const KvPoint* point);
void kv_point_remove(KvPoint* point);
void kv_point_destroy(KvPoint* point);
int kv_point_get_index(const KvPoint* point);

// Every field zero, no points.
KvFigure* kv_figure_new(void);
// Deep and unlinked, offsets included.
KvFigure* kv_figure_clone(const KvFigure* figure);
void kv_figure_remove(KvFigure* figure);
// Unlinks and frees the figure and its points; NULL is allowed.
void kv_figure_destroy(KvFigure* figure);
int kv_figure_get_index(const KvFigure* figure);
void kv_figure_add_point(KvFigure* figure, KvPoint* point);
// 1 when an attribute differs or the points differ, each point taken with
// its figure's offset added.
int kv_figure_is_different(const KvFigure* a, const KvFigure* b);
