/*
 * Builds the editing scene that every drawing-tool test starts from, and gives tests steps for
 * installing a tool, sending pointer events, rendering the canvas, reading pixels back, and adding
 * figures and text tags to the edited appearance. SetUpGtk creates the session objects first, then
 * the window with the canvas and drawing panel, and waits until the canvas is mapped. Only then
 * does it start editing the mark and its history. TearDownGtk undoes these steps in reverse.
 * Positions given to the event helpers are view positions, shifted by one pixel for the canvas
 * border before they are sent.
 */
#pragma once

// A fixture for the drawing tools: a real ViewCanvas at scale 1 (device
// pixels equal view pixels) editing one mark appearance of a 200 x 100 view
// with a sides band of 20, a drawing panel, the mark edit history started on
// the appearance, and synthetic pointer events.

#include "editor/drawing_panel.h"
#include "editor/tool.h"
#include "editor/undo.h"
#include "editor/view_canvas.h"
#include "foundation/dlist.h"
#include "foundation/gfx_cairo.h"
#include "foundation/remark_list.h"
#include "model/figure.h"
#include "model/mark.h"
#include "model/tag.h"
#include "model/view.h"
#include "support/gtk_test_support.h"
#include "support/image_fixtures.h"
#include "support/window_stack_fixture.h"
#include "canvas_event_helpers.h"
#include "view_painter_test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editortest {

class ToolCanvasTest : public kvtest::WindowStackTest {
protected:
    void SetUpGtk() override
    {
        WindowStackTest::SetUpGtk();
        session = &scene.session;
        session->window_stack = stack;
        // The remark list belongs to the fixture: TearDownGtk destroys it and clears the session
        // pointer, so the session never keeps a freed list.
        session->edited_mark_remarks = kv_remark_list_new();
        view_appearance = scene.add_report_showing(view);
        // Takes the last report of the report type, the node before its tail.
        report = scene.report_type->reports_tail->prev;
        mark = kv_mark_new();
        mark->item_id = 1;
        kv_view_add_mark(view, mark);
        appearance = kv_mark_appearance_new(mark);
        appearance->color = 0xFF0000;
        kv_view_appearance_add_mark_appearance(view_appearance, appearance);

        window = new_window();
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        canvas = VIEW_CANVAS(view_canvas_new(session, 0, 1));
        // 202 x 102 is the 200 x 100 view plus the one-pixel border on each side that send() steps
        // over.
        gtk_widget_set_size_request(GTK_WIDGET(canvas), 202, 102);
        panel = EDITOR_DRAWING_PANEL(drawing_panel_new(session, GTK_WINDOW(window), canvas));
        gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(canvas), FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(panel), FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(window), box);
        view_canvas_set_contents(canvas, scene.report_type, report, view_appearance);
        gtk_widget_show_all(window);
        // The events and drawing below need a mapped canvas. If the wait fails, ASSERT_TRUE
        // returns from SetUpGtk only, so the mark is never put into editing.
        ASSERT_TRUE(kvtest::wait_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(canvas)); }));
        // What the owner does on "mouse-up".
        g_signal_connect(canvas, "mouse-up", G_CALLBACK(+[](ViewCanvas*, ToolCanvasTest* self) {
                             // The unary plus turns the capture-free lambda into a plain function
                             // pointer for G_CALLBACK. A test with no tool, or with a tool that
                             // has no mouse_up handler, gets no call.
                             if (self->tool && self->tool->mouse_up)
                                 self->tool->mouse_up(self->tool);
                         }),
                         this);
        // Editing begins before the history is started on the same appearance; TearDownGtk stops
        // the history before the base teardown.
        view_canvas_start_editing_mark(canvas, appearance);
        start_mark_history(appearance);
    }

    void TearDownGtk() override
    {
        // The canvas lets go of the tool before destroy_tool runs, so it holds no pointer to a
        // destroyed tool.
        view_canvas_set_tool(canvas, nullptr);
        if (tool && destroy_tool)
            destroy_tool(tool);
        stop_mark_history();
        kv_remark_list_destroy(session->edited_mark_remarks);
        session->edited_mark_remarks = nullptr;
        WindowStackTest::TearDownGtk();
    }

    // Makes the tool the canvas's; the fixture destroys it.
    void use(Tool* new_tool, void (*destroy)(Tool*))
    {
        tool = new_tool;
        destroy_tool = destroy;
        view_canvas_set_tool(canvas, tool);
    }

    // Pointer events at view (= device) positions.
    void press(double x, double y) { send(canvas, GDK_BUTTON_PRESS, x, y); }
    // The release is sent at view (0, 0); only presses and motions carry the test's coordinates.
    void release() { send(canvas, GDK_BUTTON_RELEASE, 0, 0); }
    void move(double x, double y) { send(canvas, GDK_MOTION_NOTIFY, x, y); }
    // After the border offset, -5 becomes -4, which lies outside the canvas on both axes.
    void leave() { send(canvas, GDK_LEAVE_NOTIFY, -5, -5); }
    void click(double x, double y)
    {
        press(x, y);
        release();
    }
    void drag(double x1, double y1, double x2, double y2)
    {
        press(x1, y1);
        move(x2, y2);
        release();
    }

    // The canvas drawn into an image (which also stores the hit rectangles
    // of the drawn tags and labels).
    kv::CairoSurfacePtr render() { return render(canvas); }
    static kv::CairoSurfacePtr render(ViewCanvas* target)
    {
        GtkWidget* widget = GTK_WIDGET(target);
        kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, gtk_widget_get_allocated_width(widget),
                                                               gtk_widget_get_allocated_height(widget)));
        kv::CairoPtr cr(cairo_create(surface.get()));
        gtk_widget_draw(widget, cr.get());
        // Destroying the context ends the drawing, and the flush makes the pixels readable through
        // cairo_image_surface_get_data.
        cr.reset();
        cairo_surface_flush(surface.get());
        return surface;
    }

    static guint32 pixel(cairo_surface_t* surface, int x, int y)
    {
        const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        // RGB24 keeps each pixel in a 32-bit word with the top byte unused, so the mask leaves
        // 0xRRGGBB; a pixel in the appearance's red reads 0xFF0000.
        return reinterpret_cast<const guint32*>(row)[x] & 0xFFFFFF;
    }

    // The pixels of two renderings differ.
    static bool differ(cairo_surface_t* a, cairo_surface_t* b)
    {
        // Only a's size is read, so both surfaces must have the same stride and height, as two
        // renderings of one canvas do.
        const int bytes = cairo_image_surface_get_stride(a) * cairo_image_surface_get_height(a);
        return std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(a)), bytes) !=
               std::string(reinterpret_cast<const char*>(cairo_image_surface_get_data(b)), bytes);
    }

    // No did_add_figure call follows, so the addition is part of the starting state, not an
    // undoable step.
    KvFigure* add_line(double x1, double y1, double x2, double y2)
    {
        KvFigure* figure = kv_figure_new();
        kv_figure_add_point(figure, kv_point_new(x1, y1));
        kv_figure_add_point(figure, kv_point_new(x2, y2));
        kv_mark_appearance_add_figure(appearance, figure);
        return figure;
    }

    KvTexttag* add_text_tag(const char* text, double x, double y)
    {
        KvTexttag* tag = kv_texttag_new();
        tag->text = g_strdup(text);
        tag->x = x;
        tag->y = y;
        kv_mark_appearance_add_texttag(appearance, tag);
        return tag;
    }

    // Copies the figure pointers in list order as they stand at the time of the call; later
    // changes to the appearance do not alter the vector.
    std::vector<KvFigure*> figures() const
    {
        std::vector<KvFigure*> list;
        KV_DLIST_FOR(figure, appearance->figures_head)
            list.push_back(figure);
        return list;
    }

    kvtest::PainterSession scene;
    EditorSession* session = nullptr;
    // scene is declared before view because this initializer calls scene.add_view, and members are
    // built in declaration order.
    KvView* view = scene.add_view(160, 60, 20, kvtest::photograph(160, 60, 0x808080));
    KvViewAppearance* view_appearance = nullptr;
    KvReport* report = nullptr;
    KvMark* mark = nullptr;
    KvMarkAppearance* appearance = nullptr;
    GtkWidget* window = nullptr;
    ViewCanvas* canvas = nullptr;
    DrawingPanel* panel = nullptr;
    // Set only through use(); TearDownGtk calls destroy_tool on the tool when both are set.
    Tool* tool = nullptr;
    void (*destroy_tool)(Tool*) = nullptr;

    // A pointer event at a device position of the view shown on `target`
    // (the canvas's 1-pixel border comes before the view).
    static void send(ViewCanvas* target, GdkEventType type, double x, double y)
    {
        kvtest::send_pointer_event(GTK_WIDGET(target), type, x + 1, y + 1);
    }
};

}  // namespace editortest
