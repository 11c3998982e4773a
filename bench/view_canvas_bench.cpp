// The Editor's view canvas at 1920 x 1080 showing a 6000 x 4000 photograph
// with its bands at scale 1/2, with 200 and with 2,000 marks: a full render
// after a change of the view (the baseline), a render after a scroll of one
// wheel step, and an expose with the cached picture unchanged and a tool
// overlay drawn over it, as while the mouse moves when drawing. Needs an X
// display (run it under xvfb-run).

#include "bench_marks.h"
#include "bench_support.h"

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"
#include "foundation/gfx_cairo.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int photo_width = 6000;
constexpr int photo_height = 4000;
constexpr int canvas_width = 1920;
constexpr int canvas_height = 1080;
constexpr int mark_counts[] = {200, 2000};

// One object file with one view per mark count, all on the same photograph.
struct Scene {
    EditorSession session{};
    KvReportType* type = kv_report_type_new(nullptr);
    KvReport* report = kv_report_new();
    KvViewAppearance* appearances[2] = {};

    Scene()
    {
        session.object_file = kv_object_file_new();
        KvImage* image = kvbench::image_of(kvbench::photograph_jpeg(photo_width, photo_height, 7), photo_width,
                                           photo_height);
        kv_object_file_add_image(session.object_file, image);
        kv_object_file_add_report_type(session.object_file, type);
        kv_report_type_add_report(type, report);
        std::mt19937 random(11);
        std::uniform_real_distribution<double> across(300, photo_width + 100);
        std::uniform_real_distribution<double> down(300, photo_height + 100);
        for (int v = 0; v < 2; ++v) {
            KvView* view = kv_view_new();
            view->image = image;
            view->sides_size = 60;
            view->frame_size = 100;
            view->mount_size = 40;
            kv_report_type_add_view(type, view);
            KvViewAppearance* appearance = kv_view_appearance_new(view);
            kv_report_add_view_appearance(report, appearance);
            for (int n = 0; n < mark_counts[v]; ++n) {
                KvMark* mark = kv_mark_new();
                mark->item_id = ++session.object_file->last_item_id;
                kv_view_add_mark(view, mark);
                kv_view_appearance_add_mark_appearance(
                    appearance, kvbench::mark_appearance_at(mark, n, across(random), down(random)));
            }
            appearances[v] = appearance;
        }
    }
    ~Scene() { kv_object_file_destroy(session.object_file); }
};

// What a polygon tool draws while the mouse moves: the fixed edges, the
// rubber band to the pointer and a knob on every point.
void draw_rubber_band(Tool*, cairo_t* cr, double scale, int scroll_x, int scroll_y, double)
{
    cairo_set_line_width(cr, 2);
    cairo_set_source_rgb(cr, 1, 0, 0);
    for (int n = 0; n < 12; ++n) {
        double x = (1500 + 180 * n) * scale - scroll_x;
        double y = (1400 + (n % 2) * 300) * scale - scroll_y;
        if (n == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_stroke(cr);
    for (int n = 0; n < 12; ++n) {
        cairo_rectangle(cr, (1500 + 180 * n) * scale - scroll_x - 4, (1400 + (n % 2) * 300) * scale - scroll_y - 4,
                        8, 8);
    }
    cairo_fill(cr);
}

Scene* scene;

// A canvas showing one of the views, zoomed one step in from fit, and a
// surface of its size to draw into.
struct Canvas {
    GtkWidget* window = gtk_offscreen_window_new();
    ViewCanvas* canvas = VIEW_CANVAS(view_canvas_new(&scene->session, 0, 1));
    kv::CairoSurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, canvas_width, canvas_height)};
    kv::CairoPtr cr{cairo_create(surface.get())};
    Tool tool{};

    explicit Canvas(int v)
    {
        gtk_widget_set_size_request(GTK_WIDGET(canvas), canvas_width, canvas_height);
        gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(canvas));
        view_canvas_set_contents(canvas, scene->type, scene->report, scene->appearances[v]);
        gtk_widget_show_all(window);
        while (gtk_events_pending())
            gtk_main_iteration();
        view_canvas_zoom(canvas, 0);
        tool.draw = draw_rubber_band;
        tool.clip_to_view = 1;
        draw();
    }
    ~Canvas() { gtk_widget_destroy(window); }

    void draw()
    {
        gtk_widget_draw(GTK_WIDGET(canvas), cr.get());
        cairo_surface_flush(surface.get());
    }
};

void full_render(benchmark::State& state, int v)
{
    Canvas c(v);
    for (auto _ : state) {
        view_canvas_notify_view_contents_changed(c.canvas);
        c.draw();
    }
}

void scroll_render(benchmark::State& state, int v)
{
    Canvas c(v);
    int visible_width, visible_height, scroll_x, scroll_y;
    view_canvas_get_scale_and_scroll_values(c.canvas, nullptr, nullptr, nullptr, &scroll_x, &scroll_y,
                                            &visible_width, &visible_height);
    // One wheel step, as the scroller makes it: 5 % of the smaller side.
    const int step = static_cast<int>(0.05 * std::min(visible_width, visible_height));
    int direction = 1;
    for (auto _ : state) {
        scroll_y += direction * step;
        direction = -direction;
        view_canvas_scroll(c.canvas, scroll_x, scroll_y, 1);
        c.draw();
    }
}

void overlay_expose(benchmark::State& state, int v)
{
    Canvas c(v);
    view_canvas_set_tool(c.canvas, &c.tool);
    for (auto _ : state) {
        view_canvas_tool_needs_redrawing(c.canvas);
        c.draw();
    }
    view_canvas_set_tool(c.canvas, nullptr);
}

std::string name(const char* what, int v)
{
    return std::string("BM_") + what + "_" + std::to_string(mark_counts[v]);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (!gtk_init_check(nullptr, nullptr)) {
        fprintf(stderr, "No display: run the benchmark under xvfb-run.\n");
        return 1;
    }
    Scene made;
    scene = &made;
    for (int v = 0; v < 2; ++v) {
        benchmark::RegisterBenchmark(name("FullRender", v).c_str(), full_render, v)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(name("ScrollRender", v).c_str(), scroll_render, v)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
        benchmark::RegisterBenchmark(name("OverlayExpose", v).c_str(), overlay_expose, v)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(1);
    }
    printf("Canvas %d x %d, a %d x %d photograph with its bands at scale 1/2\n", canvas_width, canvas_height,
           photo_width, photo_height);
    kvbench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int v = 0; v < 2; ++v) {
        std::string full = name("FullRender", v);
        reporter.print_ratio(name("ScrollRender", v).c_str(), full.c_str(), 20);
        reporter.print_ratio(name("OverlayExpose", v).c_str(), full.c_str(), 20);
    }
    benchmark::Shutdown();
    return 0;
}
