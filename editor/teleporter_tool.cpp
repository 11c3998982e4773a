/*
 * A drop-down with a small canvas that shows the whole view: its tool dims everything but the part
 * the main canvas would show if centred at the pointer, and a click scrolls the main canvas there
 * and closes the drop-down. teleporter_dropdown_run gives the small canvas the main canvas's
 * contents and display modes, then runs a nested main loop. The tool's done callback destroys the
 * panel, and the panel's destroy handler quits the loop, after which the tool is freed.
 */
#include "editor/teleporter_tool.h"

#include "editor/tag_tools_shared.h"
#include "gfx/gfx.h"
#include "gui/dropdown_panel.h"
#include "model/figure.h"
#include "model/view.h"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace {

struct TeleporterTool {
    // The hover position is in the small canvas's view pixels, which are the same view coordinates
    // the main canvas uses.
    HoverTool base;  // its canvas: the small one
    EditorSession* session;
    ViewCanvas* main_canvas;
    TeleporterDoneCallback done;
    gpointer data;
};

TeleporterTool* own(Tool* tool)
{
    return reinterpret_cast<TeleporterTool*>(tool);
}

// The main canvas's scroll offset along one axis that centres the view
// coordinate in its visible part, within the content.
int centred_scroll(double view_position, double scale, int content, int visible)
{
    // visible / 2 is an integer division. Example: view 400 at scale 2, visible 300 and content
    // 1000 give 800 + 0.5 - 150 = 650.5, truncated to 650, within 0..700. Near the edge, view 10
    // gives -129.5, truncated to -129 and clamped to 0; content smaller than visible always gives
    // 0.
    const int scroll = static_cast<int>(view_position * scale + 0.5 - visible / 2);
    return std::clamp(scroll, 0, std::max(content - visible, 0));
}

struct MainWindowRectangle {
    double x, y, width, height;  // view pixels
};

// The part of the view the main canvas would show when centred on the
// view position.
MainWindowRectangle main_window_at(ViewCanvas* main_canvas, const KvView* view, double view_x, double view_y)
{
    double scale;
    int cw, ch, vw, vh;
    view_canvas_get_scale_and_scroll_values(main_canvas, &scale, &cw, &ch, nullptr, nullptr, &vw, &vh);
    const double width = kv_view_get_width(view);
    const double height = kv_view_get_height(view);
    // Before the main canvas has a content size, the whole view is taken as its window.
    if (cw <= 0 || ch <= 0)
        return {0, 0, width, height};
    const int tx = centred_scroll(view_x, scale, cw, vw);
    const int ty = centred_scroll(view_y, scale, ch, vh);
    // The scroll and the visible size, in content pixels, are turned into view pixels by the ratio
    // of view size to content size.
    return {tx * width / cw, ty * height / ch, vw * width / cw, vh * height / ch};
}

void draw(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double)
{
    TeleporterTool* t = own(tool);
    KvView* view = tool_shown_view(t->base.canvas);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    // With no hover or no view, the whole small canvas is dimmed.
    if (!tool_hover_is_shown(&t->base.hover) || !view) {
        cairo_paint(cr);
        return;
    }
    const MainWindowRectangle w = main_window_at(t->main_canvas, view, t->base.hover.x, t->base.hover.y);
    const double left = tool_to_device(w.x, scale, scroll_x);
    const double top = tool_to_device(w.y, scale, scroll_y);
    cairo_save(cr);
    // With even-odd filling, the window rectangle inside the big outer one is left undimmed and
    // everything around it is darkened.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, left, top, w.width * scale, w.height * scale);
    cairo_rectangle(cr, -10, -10, 999, 999);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_reset_clip(cr);

    // A temporary rectangle figure from the window's two corners, drawn as a frame and freed at
    // the end of the scope.
    std::unique_ptr<KvFigure, void (*)(KvFigure*)> frame(kv_figure_new(), kv_figure_destroy);
    frame->kind = KV_FIGURE_KIND_RECTANGLE;
    kv_figure_add_point(frame.get(), kv_point_new(w.x, w.y));
    kv_figure_add_point(frame.get(), kv_point_new(w.x + w.width, w.y + w.height));
    kv_gfx_draw_figure(cr, frame.get(), 0, 0, scale, scale, scroll_x, scroll_y, 120, 0, nullptr, 0, 1, 0, nullptr);
}

void mouse_down(Tool* tool, double, double, double view_x, double view_y)
{
    TeleporterTool* t = own(tool);
    double scale;
    int cw, ch, vw, vh;
    view_canvas_get_scale_and_scroll_values(t->main_canvas, &scale, &cw, &ch, nullptr, nullptr, &vw, &vh);
    // The same centring as the drawn window, so the main canvas ends up showing the part that was
    // outlined.
    view_canvas_scroll(t->main_canvas, centred_scroll(view_x, scale, cw, vw), centred_scroll(view_y, scale, ch, vh),
                       0);
    // Hides the ghost; done may be NULL.
    t->base.hover.x = -1;
    if (t->done)
        t->done(t->data);
}

// The drop-down's run: the panel and whether it is gone.
struct Dropdown {
    GtkWidget* panel;
    GMainLoop* loop;
    bool closed;
};

void close_dropdown(gpointer data)
{
    gtk_widget_destroy(static_cast<Dropdown*>(data)->panel);
}

void on_panel_destroy(GtkWidget*, gpointer data)
{
    auto* dropdown = static_cast<Dropdown*>(data);
    // closed tells the run that the panel is already gone, so it does not start a loop that
    // nothing would quit.
    dropdown->closed = true;
    g_main_loop_quit(dropdown->loop);
}

// The small canvas shows the main canvas's choice of marks, close-ups and
// background. Hide all marks goes last: the other two are refused while it
// is on.
void copy_display_modes(ViewCanvas* from, ViewCanvas* to)
{
    // Each mode is toggled only where the two canvases differ, so toggling always brings the small
    // canvas in line with the main one.
    if (view_canvas_is_show_erased_marks_mode_active(from) != view_canvas_is_show_erased_marks_mode_active(to))
        view_canvas_toggle_show_erased_marks_mode(to);
    if (view_canvas_is_hide_unchanged_marks_mode_active(from) !=
        view_canvas_is_hide_unchanged_marks_mode_active(to))
        view_canvas_toggle_hide_unchanged_marks_mode(to);
    if (view_canvas_is_hide_all_marks_mode_active(from) != view_canvas_is_hide_all_marks_mode_active(to))
        view_canvas_toggle_hide_all_marks_mode(to);
    if (view_canvas_is_hide_closeups_mode_active(from) != view_canvas_is_hide_closeups_mode_active(to))
        view_canvas_toggle_hide_closeups_mode(to);
    view_canvas_set_background_style(to, view_canvas_get_background_style(from));
}

}  // namespace

Tool* teleporter_tool_new(EditorSession* session, ViewCanvas* small_canvas, ViewCanvas* main_canvas,
                          TeleporterDoneCallback done, gpointer data)
{
    TeleporterTool* t = g_new0(TeleporterTool, 1);
    t->base.tool.uses_corners = 1;
    t->base.tool.clip_to_view = 1;
    hover_tool_init(&t->base, small_canvas, draw, mouse_down);
    t->session = session;
    t->main_canvas = main_canvas;
    t->done = done;
    t->data = data;
    return &t->base.tool;
}

void teleporter_tool_destroy(Tool* tool)
{
    g_free(tool);
}

void teleporter_dropdown_run(EditorSession* session, GtkWindow* parent, ViewCanvas* main_canvas)
{
    // The main canvas is held by a reference while the nested loop runs, and released after the
    // tool that points to it is freed.
    g_object_ref(main_canvas);
    Dropdown dropdown = {};
    dropdown.panel = kv_dropdown_panel_new(session->window_stack, parent, 1);
    ViewCanvas* small = VIEW_CANVAS(view_canvas_new(session, 1, 0));
    view_canvas_set_contents(small, view_canvas_get_report_type(main_canvas), view_canvas_get_report(main_canvas),
                             view_canvas_get_view_appearance(main_canvas));
    copy_display_modes(main_canvas, small);
    int width, height;
    // The small canvas is sized to fit the view in 500 by 500 pixels.
    view_canvas_fit_in_rectangle(small, 500, 500, &width, &height);
    gtk_widget_set_size_request(GTK_WIDGET(small), width, height);
    gtk_widget_show(GTK_WIDGET(small));
    gtk_container_add(GTK_CONTAINER(dropdown.panel), GTK_WIDGET(small));

    Tool* tool = teleporter_tool_new(session, small, main_canvas, close_dropdown, &dropdown);
    view_canvas_set_tool(small, tool);
    dropdown.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(dropdown.panel, "destroy", G_CALLBACK(on_panel_destroy), &dropdown);
    kv_dropdown_panel_open(KV_DROPDOWN_PANEL(dropdown.panel));
    // The panel may already be destroyed while it opens; the loop then is not run, because nothing
    // would quit it.
    if (!dropdown.closed)
        g_main_loop_run(dropdown.loop);
    g_main_loop_unref(dropdown.loop);
    teleporter_tool_destroy(tool);
    g_object_unref(main_canvas);
}
