// Painting one view as the Editor's canvas does: a 6000 x 4000 photograph
// with its bands fitted to a 1920 x 1080 surface at line scale 120, with
// 2,000 marks (curves, hatched areas, ID labels with comment asterisks,
// symbols and remark tags, each knocked out from the background), against
// the same paint with knock-outs switched off and against painting the
// background alone on the same surface.

#include "bench_marks.h"
#include "bench_support.h"

#include "foundation/dlist.h"
#include "foundation/gfx_cairo.h"
#include "gfx/gfx.h"
#include "gfx/gfx_background.h"
#include "gfx/gfx_display_list.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"
#include "model/view.h"

#include <benchmark/benchmark.h>
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// With the bands the view is 6400 x 4400 (see view_width), so fitting it to 1920 x 1080 gives
// scale min(1920/6400, 1080/4400) = min(0.3, about 0.245). Height sets the scale, and the view is
// drawn about 1570 x 1080.
constexpr int photo_width = 6000;
constexpr int photo_height = 4000;
constexpr int surface_width = 1920;
constexpr int surface_height = 1080;
constexpr int mark_count = 2000;
constexpr int line_scale = 120;

using kvbench::text;

// Holds one report type with one view and one report, whose single view appearance carries all
// 2,000 marks. The photograph is kept only as a raw pixel vector, which paint_background passes
// straight to kv_gfx_background_init.
struct Scene {
    std::vector<guint32> pixels = kvbench::photograph_pixels(photo_width, photo_height, 7);
    KvObjectFile* file = kv_object_file_new();
    KvReportType* type = kv_report_type_new(nullptr);
    KvView* view = kv_view_new();
    KvReport* report = kv_report_new();

    Scene()
    {
        kv_object_file_add_report_type(file, type);
        view->sides_size = 60;
        view->frame_size = 100;
        view->mount_size = 40;
        kv_report_type_add_view(type, view);
        kv_report_type_add_report(type, report);
        KvViewAppearance* appearance = kv_view_appearance_new(view);
        kv_report_add_view_appearance(report, appearance);
        // The fixed seed places every mark at the same points on every run. Positions run from 300
        // to 100 past the photograph's right and bottom edges.
        std::mt19937 random(11);
        std::uniform_real_distribution<double> across(300, photo_width + 100);
        std::uniform_real_distribution<double> down(300, photo_height + 100);
        for (int n = 0; n < mark_count; ++n) {
            KvMark* mark = kv_mark_new();
            // The counter is incremented before use, so the marks get item ids 1 to 2000 in order.
            mark->item_id = ++file->last_item_id;
            kv_view_add_mark(view, mark);
            kv_view_appearance_add_mark_appearance(appearance, kvbench::mark_appearance_at(mark, n, across(random), down(random)));
        }
    }
    ~Scene() { kv_object_file_destroy(file); }

    // The view (photograph and bands) fitted to the surface.
    int view_width() const { return photo_width + 2 * 200; }
    // The 200 added per side equals sides_size + frame_size + mount_size (60 + 100 + 40) set in
    // the constructor.
    int view_height() const { return photo_height + 2 * 200; }
    double scale() const
    {
        // Taking the smaller ratio keeps the whole view inside the surface. Here that is 1080 /
        // 4400 because the view is relatively taller than the surface.
        return std::min(double(surface_width) / view_width(), double(surface_height) / view_height());
    }
    // The cast truncates, so 6400 * 0.2454... = 1570.9 becomes 1570.
    int drawn_width() const { return int(view_width() * scale()); }
    int drawn_height() const { return int(view_height() * scale()); }
};

// main points this at its own Scene before running the benchmarks, so every benchmark paints the
// same marks and pixels.
Scene* scene;

// These let unique_ptr release the C objects with their own free functions at the end of each
// iteration.
struct BackgroundDeleter {
    void operator()(KvGfxBackground* p) const { kv_gfx_background_free(p); }
};
struct MarkListDeleter {
    void operator()(KvMarkDisplayList* p) const { kv_mark_display_list_destroy(p); }
};

// Prepares the background and paints the view area with it, as every
// paint of the canvas starts.
std::unique_ptr<KvGfxBackground, BackgroundDeleter> paint_background(cairo_t* cr)
{
    const Scene& s = *scene;
    // Both rectangles start at the origin and span the drawn size. The view size, pixels and band
    // sizes come from the scene.
    std::unique_ptr<KvGfxBackground, BackgroundDeleter> background(kv_gfx_background_init(
        0, 0, s.drawn_width(), s.drawn_height(), 0, 0, s.drawn_width(), s.drawn_height(), s.view_width(),
        s.view_height(), s.pixels.data(), s.view->sides_size, s.view->frame_size, s.view->mount_size,
        KV_GFX_BACKGROUND_MODE_NORMAL, 1));
    // The path spans the whole 1920 x 1080 surface, wider than the roughly 1570 px the view is
    // drawn across.
    cairo_rectangle(cr, 0, 0, surface_width, surface_height);
    kv_gfx_background_fill(cr, background.get(), 0);
    // The background is returned because paint_view needs it again for the marks' clip and the
    // knock-outs. BM_PaintBackground drops it, so it is freed straight away.
    return background;
}

// Knock-outs come from `knock_outs`, or are switched off when it is NULL.
void paint_marks(cairo_t* cr, const KvGfxBackground* background, const KvGfxBackground* knock_outs)
{
    const Scene& s = *scene;
    std::unique_ptr<KvMarkDisplayList, MarkListDeleter> list(kv_mark_display_list_new());
    // The display list is built on each call, so populating it is part of every measured paint.
    kv_mark_display_list_populate(list.get(), s.type, s.view, s.report, 0, 0, 0, 0);
    const double font_size = kv_object_file_get_view_font_size(s.file, s.drawn_width(), s.drawn_height());
    // The save and restore pair limits the marks' clip to this call. Without it the clip would
    // stay on the shared context and cut the next iteration's background paint.
    cairo_save(cr);
    kv_gfx_background_make_clip_for_marks(cr, background);
    KV_DLIST_FOR(item, list->items_head) {
        // The same scale on both axes and zero offsets match a view drawn unscaled at the surface
        // origin.
        kv_gfx_draw_mark(cr, s.file, item->mark_appearance, item->dimmed, item->erased, 0, s.scale(), s.scale(), 0,
                         0, font_size, line_scale, knock_outs, 0);
    }
    cairo_restore(cr);
}

struct Surface {
    kv::CairoSurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface_width, surface_height)};
    kv::CairoPtr cr{cairo_create(surface.get())};
};

void BM_PaintBackground(benchmark::State& state)
{
    // One surface and context serve every iteration, and each paint draws over the last.
    Surface target;
    for (auto _ : state) {
        paint_background(target.cr.get());
        // The flush makes the drawing finish inside the timed iteration.
        cairo_surface_flush(target.surface.get());
    }
}

void paint_view(benchmark::State& state, bool knock_outs)
{
    Surface target;
    for (auto _ : state) {
        auto background = paint_background(target.cr.get());
        // With knock-outs on, the same background serves as the clip source and as the knock-out
        // source.
        paint_marks(target.cr.get(), background.get(), knock_outs ? background.get() : nullptr);
        cairo_surface_flush(target.surface.get());
    }
    // Cairo errors stay on the context, so this one check after the loop catches a failure in any
    // iteration and reports it instead of the timing.
    if (cairo_status(target.cr.get()) != CAIRO_STATUS_SUCCESS)
        state.SkipWithError(cairo_status_to_string(cairo_status(target.cr.get())));
}

void BM_PaintView(benchmark::State& state)
{
    paint_view(state, true);
}

void BM_PaintViewWithoutKnockOuts(benchmark::State& state)
{
    paint_view(state, false);
}

BENCHMARK(BM_PaintBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PaintView)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PaintViewWithoutKnockOuts)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // The scene is built once, before any benchmark runs, so its cost stays out of the timings.
    Scene made;
    scene = &made;
    printf("View %d x %d drawn at %d x %d with %d marks\n", made.view_width(), made.view_height(), made.drawn_width(),
           made.drawn_height(), mark_count);
    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("BM_PaintView", "BM_PaintViewWithoutKnockOuts", 28);
    reporter.print_ratio("BM_PaintView", "BM_PaintBackground", 28);
    // The guard skips the total when a filter left BM_PaintView out, and it keeps operator[] from
    // inserting an empty entry.
    if (reporter.times.count("BM_PaintView"))
        printf("Whole paint: %.1f ms\n", reporter.times["BM_PaintView"]);
    benchmark::Shutdown();
    return 0;
}
