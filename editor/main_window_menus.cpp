// The main window's menus and the zoom column: zoom and teleport, the
// display options, the report menu (printing and the report lifecycle),
// the report contents menu, the object-file menu and the report pickers.

#include "editor/display_options_menu.h"
#include "editor/image_gui.h"
#include "editor/main_window_gui.h"
#include "editor/main_window_layout.h"
#include "editor/main_window_print.h"
#include "editor/main_window_private.h"
#include "editor/object_file_menu.h"
#include "editor/report_gui.h"
#include "editor/teleporter_tool.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gfx/gfx_display_list.h"
#include "gui/gui_menu.h"
#include "gui/message.h"
#include "gui/printing_gui.h"
#include "gui/report_picker.h"
#include "gui/report_type_picker.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "model/workspace.h"

namespace {

// Writes the activated item's integer data into the int passed as user data. When nothing is
// activated, the caller's variable keeps its initial value (0 in every caller here).
void on_chosen(GtkWidget* item, gpointer data)
{
    *static_cast<int*>(data) = GPOINTER_TO_INT(kv_gui_menu_get_item_data(item));
}

// Adds a menu item whose activation stores value in *chosen. A nonzero insensitive greys the item
// out.
GtkWidget* append(GtkWidget* menu, const char* label, int value, int insensitive, int* chosen)
{
    return kv_gui_menu_append_item_with_activate_callback(menu, label, GINT_TO_POINTER(value), insensitive,
                                                          G_CALLBACK(on_chosen), chosen);
}

// Prints only when a report is shown and the disk-space check passes. The display choices are read
// once, so the notice and the printout use the same values.
void print_report(MainWindowGui* gui)
{
    EditorSession* session = gui->session;
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    if (!view_canvas_get_report(canvas) || !kv_util_assert_enough_disk_space_for_printing(session->window_stack))
        return;
    PrintDisplayChoices choices = {
        gui->show_erased_views,
        view_canvas_is_show_erased_marks_mode_active(canvas),
        view_canvas_is_hide_unchanged_marks_mode_active(canvas),
        view_canvas_is_hide_all_marks_mode_active(canvas),
        view_canvas_is_hide_closeups_mode_active(canvas),
        view_canvas_get_background_style(canvas),
    };
    // An empty notice means no choice in force changes the printout, so no message is shown before
    // printing.
    std::string notice = print_information_message(&choices);
    if (!notice.empty())
        kv_message_show(session->window_stack, notice.c_str());
    kv_printing_gui_print_single_file(session->window_stack, session->workspace, session->object_file,
                                      view_canvas_get_report_type(canvas), view_canvas_get_report(canvas), 0,
                                      choices.show_erased_views, choices.show_erased_marks,
                                      choices.hide_unchanged_marks, choices.hide_all_marks, choices.hide_closeups,
                                      choices.background_style);
}

// Goes through the page rebuild, so the notebook pages, the canvas contents and the layout all
// follow the newly picked report.
void show_report(MainWindowGui* gui, KvReportType* type, KvReport* report)
{
    update_notebook_pages_and_layout_gui(gui->session, type, report);
}

}  // namespace

// Does nothing when the canvas refuses this zoom kind. After a zoom the layout runs again, because
// the zoom abilities it reads may have changed.
void zoom_canvas(MainWindowGui* gui, int kind)
{
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    if (!view_canvas_can_zoom(canvas, kind))
        return;
    view_canvas_zoom(canvas, kind);
    layout_gui(gui->session);
}

// Builds the display options menu from the canvas's current modes and runs it, then applies the
// one picked action. Each sensitivity slot holds an insensitive flag, the inverse of the button's
// or canvas's ability.
void on_display_options_clicked(GtkButton*, MainWindowGui* gui)
{
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    DisplayOptions options = {
        view_canvas_is_view_summary_mode_active(canvas),
        view_canvas_is_show_erased_marks_mode_active(canvas),
        view_canvas_is_hide_unchanged_marks_mode_active(canvas),
        view_canvas_is_hide_all_marks_mode_active(canvas),
        view_canvas_is_hide_closeups_mode_active(canvas),
        view_canvas_get_background_style(canvas),
        {},
    };
    GtkWidget* buttons[] = {gui->zoom_in_button, gui->zoom_out_button, gui->zoom_to_fit_button};
    // Slots 0 to 2 mirror the zoom buttons' current sensitivity, so the menu greys out exactly the
    // zoom items whose buttons are greyed out.
    for (int i = 0; i < 3; i++)
        options.sensitivity[i] = !gtk_widget_get_sensitive(buttons[i]);
    // Zoom kind 3 has no button, so its slot asks the canvas directly.
    options.sensitivity[3] = !view_canvas_can_zoom(canvas, 3);
    options.sensitivity[4] = !gtk_widget_get_sensitive(gui->teleport_button);
    options.sensitivity[5] = !gtk_widget_get_sensitive(gui->view_summary_button);
    options.sensitivity[6] = !view_canvas_can_toggle_show_erased_marks_mode(canvas);
    options.sensitivity[7] = !view_canvas_can_toggle_hide_unchanged_marks_mode(canvas);
    options.sensitivity[8] = !view_canvas_can_toggle_hide_all_marks_mode(canvas);
    options.sensitivity[9] = !view_canvas_can_toggle_hide_closeups_mode(canvas);
    int chosen = run_display_options_menu(gui->session, &options);
    // Menu values map onto actions by offset. 1 to 3 are zoom kinds 0 to 2 (for example, 2 zooms
    // with kind 1), 4 is zoom kind 3, and 11 to 13 are background styles 0 to 2.
    switch (chosen) {
    case 1:
    case 2:
    case 3:
        zoom_canvas(gui, chosen - 1);
        break;
    case 4:
        zoom_canvas(gui, 3);
        break;
    case 5:
        teleport(gui);
        break;
    case 6:
        // The summary mode is part of the layout input, so the layout runs again here. None of the
        // mark-mode toggles below is read by the layout input.
        view_canvas_toggle_view_summary_mode(canvas);
        layout_gui(gui->session);
        break;
    case 7:
        view_canvas_toggle_show_erased_marks_mode(canvas);
        break;
    case 8:
        view_canvas_toggle_hide_unchanged_marks_mode(canvas);
        break;
    case 9:
        view_canvas_toggle_hide_all_marks_mode(canvas);
        break;
    case 10:
        view_canvas_toggle_hide_closeups_mode(canvas);
        break;
    case 11:
    case 12:
    case 13:
        // The style is set only when it differs. For example, value 12 sets style 1 unless style 1
        // is already in use.
        if (view_canvas_get_background_style(canvas) != chosen - 11)
            view_canvas_set_background_style(canvas, chosen - 11);
        break;
    // Value 14 restores the defaults. Each mode is toggled only while it is on, because a toggle
    // flips the mode; the background goes back to style 0.
    case 14:
        if (view_canvas_is_hide_all_marks_mode_active(canvas))
            view_canvas_toggle_hide_all_marks_mode(canvas);
        if (view_canvas_is_show_erased_marks_mode_active(canvas))
            view_canvas_toggle_show_erased_marks_mode(canvas);
        if (view_canvas_is_hide_unchanged_marks_mode_active(canvas))
            view_canvas_toggle_hide_unchanged_marks_mode(canvas);
        if (view_canvas_is_hide_closeups_mode_active(canvas))
            view_canvas_toggle_hide_closeups_mode(canvas);
        if (view_canvas_get_background_style(canvas) != 0)
            view_canvas_set_background_style(canvas, 0);
        break;
    default:
        break;
    }
}

// Returns 1 for print, 2 for new report, 3 for edit details, 4 for finish and lock, or 0 when
// nothing is picked. The embryonic flag changes only the print label; one flag greys out "New
// report", the other greys out both editing items.
int run_report_menu(int flags)
{
    int chosen = 0;
    GtkWidget* menu = gtk_menu_new();
    append(menu, flags & REPORT_MENU_EMBRYONIC ? "Print" : "Print report", 1, 0, &chosen);
    kv_gui_menu_append_separator(menu);
    append(menu, "New report", 2, flags & REPORT_MENU_NEW_INSENSITIVE, &chosen);
    append(menu, "Edit report details", 3, flags & REPORT_MENU_CHANGE_INSENSITIVE, &chosen);
    append(menu, "Finish and lock report", 4, flags & REPORT_MENU_CHANGE_INSENSITIVE, &chosen);
    kv_gui_menu_run_and_destroy(menu, nullptr);
    return chosen;
}

void on_report_menu_clicked(GtkButton*, MainWindowGui* gui)
{
    // The state is read before the menu runs, so the flags describe the report as it was when the
    // button was clicked.
    MainWindowLayoutInput state = main_window_layout_input(gui->session);
    EditorSession* session = gui->session;
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    KvReportType* type = view_canvas_get_report_type(canvas);
    KvReport* report = view_canvas_get_report(canvas);
    switch (run_report_menu(main_window_report_menu_flags(&state))) {
    case 1:
        print_report(gui);
        break;
    case 2:
        // After a successful start the window switches to the type's latest report, and then the
        // canvas is told that a report was started.
        if (type && report_gui_start_new(session, type)) {
            update_notebook_pages_and_layout_gui(session, type, kv_report_type_get_latest_report(type));
            view_canvas_notify_report_started(canvas);
        }
        break;
    case 3: {
        // The previous report's date is passed only when that report has a predecessor of its own.
        // With reports A, B, C: editing C passes B's date; editing B passes nullptr, because A has
        // no predecessor.
        KvReport* previous = report ? report->prev : nullptr;
        bool has_previous = previous && previous->prev;
        if (report && report_gui_edit_details(session, report, has_previous ? &previous->date : nullptr)) {
            // The file counts as modified only when the details dialog reports a change.
            session->is_modified = 1;
            layout_gui(session);
        }
        break;
    }
    case 4:
        if (type && report_gui_lock(session, type)) {
            layout_gui(session);
            view_canvas_notify_report_locked(canvas);
        }
        break;
    default:
        break;
    }
}

// Item values: 1 is Manage views, 2 is the erased-views toggle, -1 is the text sheet, and -2, -3
// and so on are the views in display-list order. The caller turns a negative value into a page
// with -value - 1.
int run_report_contents_menu(EditorSession* session, int manage_views_insensitive)
{
    MainWindowGui* gui = session->main_window;
    int chosen = 0;
    GtkWidget* menu = gtk_menu_new();
    append(menu, "Manage views", 1, manage_views_insensitive, &chosen);
    kv_gui_menu_append_separator(menu);
    append(menu, "Go to text sheet", -1, 0, &chosen);
    // The "Go to view" submenu is added only when the display list has an item between its head
    // and its tail.
    if (gui->view_display_list && gui->view_display_list->items_head->next != gui->view_display_list->items_tail) {
        GtkWidget* views = gtk_menu_new();
        int value = -2;
        const KvSettings* settings = session->workspace->settings;
        KV_DLIST_FOR(item, gui->view_display_list->items_head) {
            // Each item is created with an empty label, and its markup is set afterwards so that
            // the strike-through for views of earlier reports takes effect.
            GtkWidget* entry = append(views, "", value--, 0, &chosen);
            kv::GStr markup(view_item_markup(settings, item));
            gtk_label_set_markup(GTK_LABEL(gtk_bin_get_child(GTK_BIN(entry))), markup.get());
        }
        GtkWidget* submenu_item = kv_gui_menu_append_item(menu, "Go to view", nullptr, 0);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(submenu_item), views);
    }
    // The check item stores 2 whether it is switched on or off. The caller flips
    // gui->show_erased_views itself.
    kv_gui_menu_append_check_item_with_toggled_callback(menu, "Show erased views", GINT_TO_POINTER(2), 0,
                                                        gui->show_erased_views, G_CALLBACK(on_chosen), &chosen);
    kv_gui_menu_run_and_destroy(menu, nullptr);
    return chosen;
}

void on_report_contents_menu_pressed(GtkButton*, MainWindowGui* gui)
{
    EditorSession* session = gui->session;
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    int editing = view_canvas_is_editing_anything(canvas);
    // "Manage views" is greyed out while the session is read-only or the canvas is editing
    // anything.
    int chosen = run_report_contents_menu(session, session->read_only || editing);
    if (chosen == 1) {
        if (image_gui_manage_views(session, canvas)) {
            view_canvas_notify_view_size_changed(canvas);
            update_notebook_pages_and_layout_gui(session, view_canvas_get_report_type(canvas),
                                                 view_canvas_get_report(canvas));
        }
    } else if (chosen == 2) {
        // The display list depends on this flag, so the pages are rebuilt after flipping it.
        gui->show_erased_views = !gui->show_erased_views;
        update_notebook_pages_and_layout_gui(session, view_canvas_get_report_type(canvas),
                                             view_canvas_get_report(canvas));
    } else if (chosen < 0) {
        // Turns the item value into a page index: -1 gives page 0 (the text sheet), -2 gives page
        // 1 (the first view).
        gtk_notebook_set_current_page(GTK_NOTEBOOK(gui->notebook), -chosen - 1);
    }
}

// Of the four object-file actions, only managing images reruns the layout in this handler.
void on_object_file_menu_clicked(GtkButton*, MainWindowGui* gui)
{
    EditorSession* session = gui->session;
    switch (run_object_file_menu(session)) {
    case OBJECT_FILE_MENU_CLOSE:
        try_to_close_object_file(session);
        break;
    case OBJECT_FILE_MENU_SAVE:
        save_object_file(session);
        break;
    case OBJECT_FILE_MENU_MANAGE_IMAGES:
        if (image_gui_manage_images(session))
            layout_gui(session);
        break;
    case OBJECT_FILE_MENU_CONFIGURE:
        object_file_gui_configure(session, gui);
        break;
    default:
        break;
    }
}

// Teleporting needs a shown view and is refused in summary mode. The shade is shown while the
// dropdown runs and hidden once it returns.
void teleport(MainWindowGui* gui)
{
    ViewCanvas* canvas = VIEW_CANVAS(gui->canvas);
    if (!view_canvas_has_view(canvas) || view_canvas_is_view_summary_mode_active(canvas))
        return;
    gtk_widget_show(gui->shade);
    teleporter_dropdown_run(gui->session, GTK_WINDOW(gui->window), canvas);
    gtk_widget_hide(gui->shade);
}

// Picking a report type shows that type's latest report.
void on_report_type_picked(GtkWidget*, gpointer report_type, MainWindowGui* gui)
{
    auto* type = static_cast<KvReportType*>(report_type);
    show_report(gui, type, kv_report_type_get_latest_report(type));
}

void on_report_picked(GtkWidget*, gpointer report_type, gpointer report, MainWindowGui* gui)
{
    show_report(gui, static_cast<KvReportType*>(report_type), static_cast<KvReport*>(report));
}
