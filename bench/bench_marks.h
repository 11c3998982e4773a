#pragma once

// Marks as a condition report has them, for the benchmarks that paint
// views.

#include "bench_support.h"

#include "model/figure.h"
#include "model/mark.h"
#include "model/tag.h"

#include <glib.h>

#include <utility>

namespace kvbench {

// A mark about (x, y): a smoothed crack, every fourth one a hatched area,
// its ID label beside it, some with a comment, a symbol or remark codes.
inline KvMarkAppearance* mark_appearance_at(KvMark* mark, int n, double x, double y)
{
    static constexpr guint32 palette[] = {0xFF0000, 0x0000FF, 0x00A000, 0xFF8000, 0x800080};
    KvMarkAppearance* appearance = kv_mark_appearance_new(mark);
    appearance->color = palette[n % 5];
    appearance->id_placed = 1;
    appearance->x = x + 60;
    appearance->y = y - 40;
    if (n % 3 == 0)
        appearance->description = text("Crack along the rim");
    KvFigure* figure = kv_figure_new();
    if (n % 4 == 0) {
        figure->kind = KV_FIGURE_KIND_POLYGON;
        figure->pattern_number = 2 + n % 4;
        for (auto [dx, dy] : {std::pair{0, 0}, {90, 10}, {110, 80}, {30, 100}, {-10, 50}})
            kv_figure_add_point(figure, kv_point_new(x + dx, y + dy));
    } else {
        figure->kind = KV_FIGURE_KIND_LINE;
        figure->arrow = n % 7 == 0;
        for (int p = 0; p < 6; ++p)
            kv_figure_add_point(figure, kv_point_new(x + 30.0 * p, y + 12.0 * (p % 3)));
    }
    kv_mark_appearance_add_figure(appearance, figure);
    if (n % 5 == 0)
        kv_mark_appearance_add_symboltag(appearance, kv_symboltag_new(n % 7, x + 120, y + 20));
    if (n % 6 == 0) {
        KvRemarktag* tag = kv_remarktag_new();
        tag->x = x + 40;
        tag->y = y + 60;
        for (const char* code : {"C1", "D4"}) {
            KvRemarktagCode* c = kv_remarktag_code_new();
            c->code = g_strdup(code);
            kv_remarktag_add_code(tag, c);
        }
        kv_mark_appearance_add_remarktag(appearance, tag);
    }
    return appearance;
}

}  // namespace kvbench
