/*
 * Three small widget types check kv_gui_widget_attach_window_callbacks, which a widget class calls
 * from its class_init with an extra event mask and a compression flag. The values are kept as
 * qdata on the type that attached them, and a subclass that attaches nothing gets the same window
 * settings when it realizes. The OwnWindow fixture shows a canvas under a label in a toplevel and
 * waits until it is mapped and allocated. The tests then inspect the canvas's own GdkWindow: its
 * parent, type, user data, event mask, compression, geometry, visibility across hide and show, and
 * its teardown on unrealize.
 */
#include "gui/gui.h"
#include "gui/gui_widget.h"
#include "support/gtk_test_support.h"

#include <gtest/gtest.h>

// A minimal widget with its own input window, as the canvases make them.
struct TestCanvas {
    // The parent instance must be the first member so the GObject type system can treat a
    // TestCanvas pointer as a GtkWidget pointer; the class struct below follows the same rule.
    GtkWidget parent;
};
struct TestCanvasClass {
    GtkWidgetClass parent_class;
};
// G_DEFINE_TYPE generates test_canvas_get_type and expects test_canvas_class_init and
// test_canvas_init under exactly those names.
G_DEFINE_TYPE(TestCanvas, test_canvas, GTK_TYPE_WIDGET)

static void test_canvas_class_init(TestCanvasClass* klass)
{
    // Asks for button-press and scroll events on top of the defaults, and passes 1 as the flag;
    // the realize test expects event compression off for this value.
    kv_gui_widget_attach_window_callbacks(GTK_WIDGET_CLASS(klass), GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK, 1);
}

static void test_canvas_init(TestCanvas* canvas)
{
    // Without this GTK treats the widget as windowless, and gtk_widget_get_window would return the
    // parent's window instead of a child of its own.
    gtk_widget_set_has_window(GTK_WIDGET(canvas), TRUE);
}

// A subclass that attaches nothing itself inherits the class values.
struct SubCanvas {
    TestCanvas parent;
};
struct SubCanvasClass {
    TestCanvasClass parent_class;
};
// The parent type is the canvas above, and the empty class_init attaches nothing, so any window
// settings this type shows come from TestCanvas.
G_DEFINE_TYPE(SubCanvas, sub_canvas, test_canvas_get_type())

static void sub_canvas_class_init(SubCanvasClass*)
{
}

static void sub_canvas_init(SubCanvas*)
{
}

// One that attaches with compression on and no extra events.
struct PlainCanvas {
    GtkWidget parent;
};
struct PlainCanvasClass {
    GtkWidgetClass parent_class;
};
G_DEFINE_TYPE(PlainCanvas, plain_canvas, GTK_TYPE_WIDGET)

static void plain_canvas_class_init(PlainCanvasClass* klass)
{
    // No extra events and a zero flag: the tests expect only the default exposure mask and event
    // compression left on.
    kv_gui_widget_attach_window_callbacks(GTK_WIDGET_CLASS(klass), 0, 0);
}

static void plain_canvas_init(PlainCanvas* canvas)
{
    gtk_widget_set_has_window(GTK_WIDGET(canvas), TRUE);
}

namespace {

class OwnWindow : public kvtest::GtkTest {
protected:
    // The label packed first pushes the canvas below it, so its allocation has a nonzero y. The
    // wait uses EXPECT rather than ASSERT, so on a timeout the canvas is still returned and the
    // later checks report what went wrong.
    GtkWidget* show_in_window(GType type)
    {
        GtkWidget* window = new_window();
        GtkWidget* box = kv_gui_add_vbox(window, 0);
        kv_gui_pack_label(box, "above", 0, 0);
        GtkWidget* canvas = GTK_WIDGET(g_object_new(type, nullptr));
        gtk_widget_set_size_request(canvas, 120, 80);
        gtk_box_pack_start(GTK_BOX(box), canvas, TRUE, TRUE, 0);
        gtk_widget_show_all(window);
        EXPECT_TRUE(kvtest::wait_until(
            [&] { return gtk_widget_get_mapped(canvas) && gtk_widget_get_allocated_width(canvas) >= 120; }));
        return canvas;
    }
};

TEST_F(OwnWindow, TypeDataHoldsTheClassValues)
{
    // Referencing the subclass initialises its class and, before that, its parent's, so
    // test_canvas_class_init has stored its qdata before it is read.
    g_type_class_ref(sub_canvas_get_type());
    GType type = test_canvas_get_type();
    EXPECT_EQ(GPOINTER_TO_INT(g_type_get_qdata(
                  type, g_quark_from_static_string("kavelstrom-editor-widget-window-events"))),
              GDK_BUTTON_PRESS_MASK | GDK_SCROLL_MASK);
    EXPECT_EQ(GPOINTER_TO_INT(g_type_get_qdata(
                  type, g_quark_from_static_string("kavelstrom-editor-widget-window-event-compression"))),
              1);
    g_type_class_unref(g_type_class_peek(sub_canvas_get_type()));
}

TEST_F(OwnWindow, RealizeMakesAChildWindowAtTheAllocation)
{
    GtkWidget* canvas = show_in_window(test_canvas_get_type());
    GdkWindow* window = gtk_widget_get_window(canvas);
    ASSERT_TRUE(window);
    GtkWidget* toplevel = gtk_widget_get_toplevel(canvas);
    EXPECT_NE(window, gtk_widget_get_window(toplevel));
    // A child of the toplevel's window, not the toplevel's window itself, proves the canvas made a
    // window of its own.
    EXPECT_EQ(gdk_window_get_parent(window), gtk_widget_get_window(toplevel));
    EXPECT_EQ(gdk_window_get_window_type(window), GDK_WINDOW_CHILD);
    gpointer user_data = nullptr;
    // The user data must be the widget so that GTK delivers this window's events to it.
    gdk_window_get_user_data(window, &user_data);
    EXPECT_EQ(user_data, canvas);

    GdkEventMask mask = gdk_window_get_events(window);
    EXPECT_TRUE(mask & GDK_EXPOSURE_MASK);
    EXPECT_TRUE(mask & GDK_BUTTON_PRESS_MASK);
    EXPECT_TRUE(mask & GDK_SCROLL_MASK);
    EXPECT_FALSE(gdk_window_get_event_compression(window));
    EXPECT_TRUE(gdk_window_is_visible(window));

    GtkAllocation allocation;
    gtk_widget_get_allocation(canvas, &allocation);
    int x = -1, y = -1;
    gdk_window_get_position(window, &x, &y);
    EXPECT_EQ(x, allocation.x);
    EXPECT_EQ(y, allocation.y);
    EXPECT_GT(allocation.y, 0);  // below the label
    EXPECT_EQ(gdk_window_get_width(window), allocation.width);
    EXPECT_EQ(gdk_window_get_height(window), allocation.height);

    // A new allocation moves and resizes the window.
    GtkAllocation moved = {3, 4, 50, 60};
    // Allocating directly, without a layout pass, shows that size_allocate itself moves and
    // resizes the window to the exact rectangle.
    gtk_widget_size_allocate(canvas, &moved);
    gdk_window_get_position(window, &x, &y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(gdk_window_get_width(window), 50);
    EXPECT_EQ(gdk_window_get_height(window), 60);

    gtk_widget_hide(canvas);
    EXPECT_FALSE(gtk_widget_get_mapped(canvas));
    EXPECT_FALSE(gdk_window_is_visible(window));
    gtk_widget_show(canvas);
    EXPECT_TRUE(gtk_widget_get_mapped(canvas));
    EXPECT_TRUE(gdk_window_is_visible(window));

    // Unrealizing destroys the GdkWindow; the extra reference keeps the object alive so its
    // destroyed state and cleared user data can still be queried.
    g_object_ref(window);
    gtk_widget_unrealize(canvas);
    EXPECT_FALSE(gtk_widget_get_realized(canvas));
    EXPECT_TRUE(gdk_window_is_destroyed(window));
    gdk_window_get_user_data(window, &user_data);
    EXPECT_EQ(user_data, nullptr);
    g_object_unref(window);
    EXPECT_EQ(gtk_widget_get_window(canvas), nullptr);
}

// The subclass keeps the scroll mask and the disabled compression of TestCanvas, while
// PlainCanvas, realized in the same run, keeps its own settings rather than picking up those of
// the other type.
TEST_F(OwnWindow, SubclassesInheritAndOthersKeepTheirOwnValues)
{
    GtkWidget* sub = show_in_window(sub_canvas_get_type());
    GdkWindow* window = gtk_widget_get_window(sub);
    EXPECT_TRUE(gdk_window_get_events(window) & GDK_SCROLL_MASK);
    EXPECT_FALSE(gdk_window_get_event_compression(window));

    GtkWidget* plain = show_in_window(plain_canvas_get_type());
    GdkWindow* plain_window = gtk_widget_get_window(plain);
    EXPECT_FALSE(gdk_window_get_events(plain_window) & GDK_SCROLL_MASK);
    EXPECT_TRUE(gdk_window_get_events(plain_window) & GDK_EXPOSURE_MASK);
    EXPECT_TRUE(gdk_window_get_event_compression(plain_window));
}

// Events added on the widget before it realizes must be merged into the window's mask along with
// the class values. This canvas has no size request and is added straight to the window, so a
// flush is enough instead of a wait.
TEST_F(OwnWindow, WidgetEventsArePartOfTheMask)
{
    GtkWidget* window = new_window();
    GtkWidget* canvas = GTK_WIDGET(g_object_new(plain_canvas_get_type(), nullptr));
    gtk_widget_add_events(canvas, GDK_KEY_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(window), canvas);
    gtk_widget_show_all(window);
    kvtest::flush_events();
    EXPECT_TRUE(gdk_window_get_events(gtk_widget_get_window(canvas)) & GDK_KEY_PRESS_MASK);
}

}  // namespace
