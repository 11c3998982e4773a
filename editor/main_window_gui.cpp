#include "editor/main_window_gui.h"

#include "editor/editor_question.h"
#include "editor/editor_session.h"
#include "foundation/convert.h"
#include "foundation/guards.h"
#include "editor/view_canvas.h"
#include "editor/view_scroller.h"
#include "foundation/dlist.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"
#include "model/workspace.h"

#include <cstring>

namespace {

enum CloseAnswer {
    CLOSE_ANSWER_SAVE = 1,
    CLOSE_ANSWER_DISCARD = 2,
};

gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data)
{
    try_to_close_object_file(static_cast<MainWindowGui*>(data)->session);
    // The window outlives the file: start-up destroys it.
    return TRUE;
}

// The report shown: the latest of the first report type.
void report_shown(const EditorSession* session, KvReportType** type, KvReport** report)
{
    KvReportType* first = session->object_file->report_types_head->next;
    *type = first->next ? first : nullptr;
    *report = *type ? kv_report_type_get_latest_report(*type) : nullptr;
}

// Page 0 is the report's text sheet, page n its n-th view.
void on_switch_page(GtkNotebook*, GtkWidget*, guint page, gpointer data)
{
    auto* gui = static_cast<MainWindowGui*>(data);
    KvReportType* type = nullptr;
    KvReport* report = nullptr;
    report_shown(gui->session, &type, &report);
    if (!report)
        return;
    KvViewAppearance* appearance = nullptr;
    guint index = 1;
    KV_DLIST_FOR(item, report->view_appearances_head) {
        if (index++ == page)
            appearance = item;
    }
    view_canvas_set_contents(VIEW_CANVAS(gui->canvas), type, report, appearance);
}

// A tab per page of the report above one canvas that every page shares.
GtkWidget* create_content(MainWindowGui* gui)
{
    EditorSession* session = gui->session;
    GtkWidget* box = kv_gui_create_vbox(0);
    KvReportType* type = nullptr;
    KvReport* report = nullptr;
    report_shown(session, &type, &report);
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), kv_gui_create_vbox(0), gtk_label_new("Text sheet"));
    if (report) {
        KV_DLIST_FOR(item, report->view_appearances_head) {
            kv::GStr name(kv_convert_latin1_to_utf8(kv_util_get_langstr_string(session->workspace->settings, item->name)));
            gtk_notebook_append_page(GTK_NOTEBOOK(notebook), kv_gui_create_vbox(0),
                                     gtk_label_new(name ? name.get() : ""));
        }
    }
    gtk_box_pack_start(GTK_BOX(box), notebook, FALSE, FALSE, 0);
    gui->canvas = view_canvas_new(session, 0, 1);
    gtk_box_pack_start(GTK_BOX(box), view_scroller_new(VIEW_CANVAS(gui->canvas)), TRUE, TRUE, 0);
    if (report)
        view_canvas_set_contents(VIEW_CANVAS(gui->canvas), type, report, nullptr);
    g_signal_connect(notebook, "switch-page", G_CALLBACK(on_switch_page), gui);
    return box;
}

}  // namespace

void update_main_window_title(EditorSession* session, GtkWindow* window)
{
    kv::GStr id(session->object_file ? kv_convert_latin1_to_utf8(session->object_file->id) : nullptr);
    kv::GStr title(kv_gui_generate_main_window_title("Kavelstrom Editor", id.get()));
    gtk_window_set_title(window, title.get());
}

void change_object_id(EditorSession* session, const char* new_id)
{
    const char* old_id = session->object_file->id;
    if (old_id && new_id && strcmp(old_id, new_id) == 0)
        return;
    kv_object_file_set_id(session->object_file, new_id);
    g_clear_pointer(&session->file_path, g_free);
    session->is_modified = 1;
    MainWindowGui* gui = session->main_window;
    update_main_window_title(session, GTK_WINDOW(gui->window));
    view_canvas_notify_object_id_changed(VIEW_CANVAS(gui->canvas));
}

void report_types_have_changed(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    if (!view_canvas_get_report(VIEW_CANVAS(gui->canvas))) {
        KvReportType* type = nullptr;
        KvReport* report = nullptr;
        report_shown(session, &type, &report);
        if (report)
            view_canvas_set_contents(VIEW_CANVAS(gui->canvas), type, report, nullptr);
    }
}

void mark_id_style_has_changed(EditorSession* session)
{
    view_canvas_notify_mark_id_style_changed(VIEW_CANVAS(session->main_window->canvas));
}

void view_font_size_method_has_changed(EditorSession* session)
{
    view_canvas_notify_font_size_method_changed(VIEW_CANVAS(session->main_window->canvas));
}

void try_to_close_object_file(EditorSession* session)
{
    MainWindowGui* gui = session->main_window;
    if (!session->read_only && session->is_modified) {
        const char* text = session->is_new ? "Do you want to save your new object file before closing it?"
                                           : "Do you want to save your changes before closing the object file?";
        switch (ask_editor_question(session->window_stack, "Save before closing?", text,
                                    {{session->is_new ? "Save" : "Save changes", CLOSE_ANSWER_SAVE},
                                     {"Close without saving", CLOSE_ANSWER_DISCARD}})) {
        case CLOSE_ANSWER_SAVE:
            if (!save_object_file(session)) {
                return;
            }
            break;
        case CLOSE_ANSWER_DISCARD:
            break;
        default:
            return;
        }
    }
    g_main_loop_quit(gui->loop);
}

void run_main_window_gui(EditorSession* session, GtkWindow* window)
{
    MainWindowGui gui = {};
    gui.session = session;
    gui.window = GTK_WIDGET(window);
    gui.loop = g_main_loop_new(nullptr, FALSE);
    session->main_window = &gui;

    gui.content = create_content(&gui);
    gtk_container_add(GTK_CONTAINER(window), gui.content);
    gtk_widget_show_all(gui.content);
    gulong delete_handler = g_signal_connect(window, "delete-event", G_CALLBACK(on_delete_event), &gui);
    update_main_window_title(session, window);

    g_main_loop_run(gui.loop);

    g_signal_handler_disconnect(window, delete_handler);
    gtk_widget_destroy(gui.content);
    g_main_loop_unref(gui.loop);
    session->main_window = nullptr;
}
