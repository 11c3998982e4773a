/*
 * Runs the "Configure object file" window, whose buttons each open another editor dialog through a
 * `ConfigureGui` that lives in the run function's frame. Handlers for dialogs that return a result
 * act only when that result is non-zero. The mark ID style and text size handlers then mark the
 * session modified and call the matching change function. The report types handler calls
 * `report_types_have_changed` and leaves `is_modified` alone. The other handlers just run their
 * dialog. The first identity button gets the focus when the window opens.
 */
#include "editor/object_file_menu.h"

#include "editor/codeset_gui.h"
#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "editor/inventory_ids_gui.h"
#include "editor/main_window_gui.h"
#include "editor/mark_id_style_gui.h"
#include "editor/object_id_gui.h"
#include "editor/remark_descriptions_gui.h"
#include "editor/report_types_gui.h"
#include "editor/text_size_gui.h"
#include "gui/gui.h"
#include "gui/window_stack.h"

namespace {

struct ConfigureGui {
    EditorSession* session;
    MainWindowGui* main_window;
    GtkWidget* window;
};

// Every button is connected with the `ConfigureGui` address, so this cast recovers the session for
// the handlers that need nothing else.
EditorSession* session_of(gpointer data)
{
    return static_cast<ConfigureGui*>(data)->session;
}

void on_change_object_id_clicked(GtkButton*, gpointer data)
{
    object_file_gui_edit_object_id(session_of(data));
}

void on_edit_inventory_ids_clicked(GtkButton*, gpointer data)
{
    object_file_gui_edit_inventory_ids(session_of(data));
}

void on_remark_descriptions_clicked(GtkButton*, gpointer data)
{
    run_remark_code_descriptions_dialog(session_of(data));
}

void on_included_codesets_clicked(GtkButton*, gpointer data)
{
    run_codeset_dialog(session_of(data));
}

// Report type management also needs the main window, and the change is announced only when that
// call returns non-zero.
void on_manage_report_types_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ConfigureGui*>(data);
    if (object_file_gui_manage_report_types(gui->session, gui->main_window))
        report_types_have_changed(gui->session);
}

// After Cancel nothing changes. After OK the session is flagged as modified before the dependent
// views are told about the new style.
void on_mark_id_style_clicked(GtkButton*, gpointer data)
{
    EditorSession* session = session_of(data);
    if (!run_mark_id_style_dialog(session))
        return;
    session->is_modified = 1;
    mark_id_style_has_changed(session);
}

// Works like the mark ID style handler, for the view text size method.
void on_text_size_clicked(GtkButton*, gpointer data)
{
    EditorSession* session = session_of(data);
    if (!run_view_text_size_dialog(session))
        return;
    session->is_modified = 1;
    view_font_size_method_has_changed(session);
}

// A label with its button beside it.
void pack_labelled_action(ConfigureGui* gui, GtkWidget* box, const char* text, const char* label, GCallback handler)
{
    // The label sits on the left. The button is pushed to the right by an alignment with x
    // alignment 1.0.
    GtkWidget* row = kv_gui_pack_hbox(box, 0, 1);
    kv_gui_pack_label(row, text, 0.0f, 0.5f);
    GtkWidget* right = kv_gui_pack_hbox_in_alignment(row, 1, 1.0f, 0.5f, 0.0f, 0.0f, 0);
    pack_clicked_button(right, label, handler, gui);
}

// Returns the "Change object ID" button so that the run function can give it the focus. Only the
// content box is shown here; the window itself is left to the window stack.
GtkWidget* build_window(ConfigureGui* gui)
{
    gui->window = kv_gui_create_window("Configure object file");
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);

    GtkWidget* identity = kv_gui_pack_vbox_in_frame(vbox, 0, "Object identity", 1);
    kv_gui_pack_label(identity, "Edit these properties only if you know what you are doing.", 0.0f, 0.5f);
    GtkWidget* row = kv_gui_pack_hbox(identity, 0, 1);
    GtkWidget* first = pack_clicked_button(row, "Change object ID", G_CALLBACK(on_change_object_id_clicked), gui);
    pack_clicked_button(row, "Edit inventory IDs", G_CALLBACK(on_edit_inventory_ids_clicked), gui);

    GtkWidget* remarks = kv_gui_pack_vbox_in_frame(vbox, 0, "Remark codes", 1);
    pack_labelled_action(gui, remarks,
                         "View and edit the descriptions of remark codes that are used\nin this object file:",
                         "Remark code descriptions", G_CALLBACK(on_remark_descriptions_clicked));
    pack_labelled_action(gui, remarks, "Change which remark codesets are included in this object file:",
                         "Included remark codesets", G_CALLBACK(on_included_codesets_clicked));

    GtkWidget* types = kv_gui_pack_vbox_in_frame(vbox, 0, "Report types", 1);
    pack_labelled_action(gui, types, "Add, erase or rename report types:", "Manage report types",
                         G_CALLBACK(on_manage_report_types_clicked));

    GtkWidget* visuals = kv_gui_pack_vbox_in_frame(vbox, 0, "Visuals", 1);
    pack_labelled_action(gui, visuals, "Change how mark IDs are displayed:", "Change mark ID style",
                         G_CALLBACK(on_mark_id_style_clicked));
    pack_labelled_action(gui, visuals, "Select how the software calculates the size of text in views:",
                         "Select view text size method", G_CALLBACK(on_text_size_clicked));
    gtk_widget_show_all(vbox);
    return first;
}

}  // namespace

void object_file_gui_configure(EditorSession* session, MainWindowGui* main_window)
{
    ConfigureGui gui = {};
    gui.session = session;
    gui.main_window = main_window;
    GtkWidget* focus = build_window(&gui);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, focus, nullptr, nullptr);
}
