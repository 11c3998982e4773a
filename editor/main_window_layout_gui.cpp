// layout_gui: the rules of main_window_layout applied to the window.

#include "editor/main_window_gui.h"
#include "editor/main_window_layout.h"
#include "editor/main_window_private.h"
#include "gui/gui.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"

namespace {

// Turns the layout's int flags into a gboolean for GTK, so any nonzero value makes the widget
// sensitive.
void set_sensitive(GtkWidget* widget, int sensitive) { gtk_widget_set_sensitive(widget, sensitive != 0); }

}  // namespace

// Gathers the session's read-only flag and the canvas's current state into the plain input that
// main_window_layout judges. Zoom kinds 0, 1 and 2 fill can_zoom_in, can_zoom_out and
// can_zoom_to_fit, in that order.
MainWindowLayoutInput main_window_layout_input(EditorSession* session)
{
    ViewCanvas* canvas = main_window_canvas(session);
    return {
        session->read_only,
        view_canvas_is_editing_mark(canvas),
        view_canvas_is_editing_closeup(canvas),
        view_canvas_get_report_type(canvas),
        view_canvas_get_report(canvas),
        view_canvas_get_view_appearance(canvas),
        view_canvas_can_zoom(canvas, 0),
        view_canvas_can_zoom(canvas, 1),
        view_canvas_can_zoom(canvas, 2),
        view_canvas_can_scroll(canvas),
        view_canvas_is_view_summary_mode_active(canvas),
        view_canvas_can_toggle_view_summary_mode(canvas),
    };
}

// Recomputes the whole layout from the current state on every call. A handler that changes the
// session or the canvas calls this afterwards so that every row, label and button matches the new
// state.
void layout_gui(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    MainWindowLayoutInput input = main_window_layout_input(session);
    MainWindowLayout layout = main_window_layout(&input);

    set_sensitive(gui->object_file_menu_button, layout.object_file_menu_sensitive);
    for (GtkWidget* w : {gui->report_type_picker, gui->report_menu_button, gui->report_picker,
                         gui->report_contents_menu_button})
        set_sensitive(w, layout.report_controls_sensitive);
    // The pickers take their current entries from the canvas itself, not from the layout, so they
    // follow whatever a page or report change has put on the canvas.
    kv_report_type_picker_set_current(KV_REPORT_TYPE_PICKER(gui->report_type_picker),
                                      view_canvas_get_report_type(canvas));
    kv_report_picker_set_current(KV_REPORT_PICKER(gui->report_picker), view_canvas_get_report_type(canvas),
                                 view_canvas_get_report(canvas));
    // The margin space and the zoom column share one flag, so they always appear and vanish
    // together.
    gtk_widget_set_visible(gui->margin_space, layout.zoom_column_visible);
    gtk_widget_set_visible(gui->zoom_column, layout.zoom_column_visible);
    gtk_widget_set_visible(gui->info_row, layout.info_row_visible);
    // The label is rewritten only while the row shows, so a hidden row keeps its last text.
    if (layout.info_row_visible)
        gtk_label_set_text(GTK_LABEL(gui->info_label), layout.info_text.c_str());
    gtk_widget_set_visible(gui->learn_more_button, layout.learn_more_visible);
    gtk_widget_set_visible(gui->view_contents_row, layout.view_contents_row_visible);
    set_sensitive(gui->add_mark_button, layout.add_buttons_sensitive);
    set_sensitive(gui->add_closeup_button, layout.add_buttons_sensitive);
    gtk_widget_set_visible(gui->drawing_panel_row, layout.drawing_panel_row_visible);
    gtk_widget_set_visible(gui->closeup_row, layout.closeup_row_visible);
    set_sensitive(gui->zoom_in_button, layout.zoom_in_sensitive);
    set_sensitive(gui->zoom_out_button, layout.zoom_out_sensitive);
    set_sensitive(gui->zoom_to_fit_button, layout.zoom_to_fit_sensitive);
    set_sensitive(gui->teleport_button, layout.teleport_sensitive);
    set_sensitive(gui->view_summary_button, layout.view_summary_sensitive);
}
