/*
 * Runs "Manage report types", where each store entry holds a window-owned ReportTypeRow with a
 * working copy of a type's name. Rename, Add and Erase change only the rows. OK hands the rows to
 * apply_report_type_rows, which changes the object file. After the window closes every row is
 * freed, and a type that was never linked is freed with it. Read from template is the exception:
 * its type joins the object file at once, so the function reports a change even after Cancel.
 */
#include "editor/report_types_gui.h"

#include "editor/config_gui_parts.h"
#include "editor/editor_session.h"
#include "editor/main_window_gui.h"
#include "editor/object_file_config_rules.h"
#include "editor/report_type_rows.h"
#include "editor/view_canvas.h"
#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/langstr.h"
#include "foundation/settings.h"
#include "gui/gui.h"
#include "gui/gui_build_steps.h"
#include "gui/langstr_window_gui.h"
#include "gui/message.h"
#include "gui/template_choosers.h"
#include "gui/template_gui.h"
#include "gui/window_stack.h"
#include "model/object_file.h"
#include "model/report_type.h"
#include "model/workspace.h"

#include <vector>

namespace {

// COLUMN_TEXT holds the UTF-8 name that is shown; COLUMN_ROW holds a plain pointer to the row,
// which the store does not free.
enum { COLUMN_TEXT, COLUMN_ROW, COLUMN_COUNT };

struct ReportTypesGui {
    EditorSession* session;
    MainWindowGui* main_window;
    GtkListStore* store;  // display name and ReportTypeRow (owned)
    GtkWidget* window;
    ConfigListFrame frame;  // Rename and Erase
    int read_from_template;  // a template's report type joined the object file
    // Set to 1 only after OK has applied the rows.
    int result;
};

KvSettings* settings_of(const ReportTypesGui* gui)
{
    return gui->session->workspace->settings;
}

KvWindowStack* stack_of(const ReportTypesGui* gui)
{
    return gui->session->window_stack;
}

ReportTypeRow* row_at(GtkListStore* store, GtkTreeIter* iter)
{
    gpointer row = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(store), iter, COLUMN_ROW, &row, -1);
    return static_cast<ReportTypeRow*>(row);
}

// Returns the rows in store order, which is the order OK applies them, and so the order in which
// new types are appended.
std::vector<ReportTypeRow*> rows_of(GtkListStore* store)
{
    std::vector<ReportTypeRow*> rows;
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &iter); valid;
         valid = gtk_tree_model_iter_next(GTK_TREE_MODEL(store), &iter))
        rows.push_back(row_at(store, &iter));
    return rows;
}

// The name in the preferred language is Latin-1 and is converted to UTF-8 for GTK; a missing name
// or a failed conversion shows "".
void show_row(ReportTypesGui* gui, GtkTreeIter* iter)
{
    const char* name = kv_util_get_langstr_string(settings_of(gui), row_at(gui->store, iter)->name);
    kv::GStr text(kv_convert_latin1_to_utf8(name ? name : ""));
    gtk_list_store_set(gui->store, iter, COLUMN_TEXT, text ? text.get() : "", -1);
}

// Appends at the end and fills iter, so the caller can select the new row.
void append_row(ReportTypesGui* gui, KvReportType* report_type, KvLangstr* name, GtkTreeIter* iter)
{
    auto* row = g_new0(ReportTypeRow, 1);
    row->report_type = report_type;
    row->name = name;
    gtk_list_store_insert_with_values(gui->store, iter, -1, COLUMN_ROW, row, -1);
    show_row(gui, iter);
}

// Frees a row, and its type when that never reached the object file.
void free_row(ReportTypeRow* row)
{
    // Types from the object file, from a template, or linked by OK are left alone.
    if (report_type_is_new(row->report_type))
        kv_report_type_destroy(row->report_type);
    kv_langstr_free(row->name);
    g_free(row);
}

// Edits a clone, so Cancel leaves the row untouched; the type itself changes only on OK.
void on_rename_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ReportTypesGui*>(data);
    GtkTreeIter iter;
    if (!get_selected_row(gui->frame.list, &iter))
        return;
    ReportTypeRow* row = row_at(gui->store, &iter);
    KvLangstr* name = kv_langstr_clone(row->name);
    if (!kv_langstr_window_run(stack_of(gui), settings_of(gui), 0, &name, nullptr, 0, 0, "Rename the report type",
                               "Report type", nullptr, nullptr)) {
        kv_langstr_free(name);
        return;
    }
    kv_langstr_free(row->name);
    row->name = name;
    show_row(gui, &iter);
}

void on_add_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ReportTypesGui*>(data);
    KvLangstr* name = nullptr;
    if (!kv_langstr_window_run(stack_of(gui), settings_of(gui), 0, &name, nullptr, 0, 0, "Name the new report type",
                               "Report type", nullptr, nullptr)) {
        kv_langstr_free(name);
        return;
    }
    // The new type stays unlinked and is destroyed by free_row unless OK links it.
    KvReportType* report_type = kv_report_type_new(nullptr);
    report_type->embryonic = 1;
    GtkTreeIter iter;
    append_row(gui, report_type, name, &iter);
    select_row(gui->frame.list, &iter);
}

void on_erase_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ReportTypesGui*>(data);
    GtkTreeIter iter;
    if (!get_selected_row(gui->frame.list, &iter))
        return;
    ReportTypeRow* row = row_at(gui->store, &iter);
    // Some types may not be erased. Otherwise only the row goes here, and OK later destroys a
    // linked type that no row holds.
    if (const char* error = report_type_erase_error(row->report_type)) {
        kv_message_show_error(stack_of(gui), error);
        return;
    }
    gtk_list_store_remove(gui->store, &iter);
    free_row(row);
}

// The chosen type joins the object file at once, so that its working
// report is there; the window then reports a change even after Cancel.
void on_read_from_template_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ReportTypesGui*>(data);
    KvObjectFile* object_file = gui->session->object_file;
    if (!kv_template_gui_apply_template_to_object_file(stack_of(gui), gui->session->workspace,
                                                       KV_TEMPLATE_MODE_REPORT_TYPE, object_file, nullptr, nullptr,
                                                       nullptr))
        return;
    gui->read_from_template = 1;
    // The applied template's type is the last one in the object file's list.
    KvReportType* report_type = object_file->report_types_tail->prev;
    GtkTreeIter iter;
    append_row(gui, report_type, kv_langstr_clone(report_type->name), &iter);
    select_row(gui->frame.list, &iter);
}

// Clears the canvas before the type it shows is destroyed, so the canvas does not keep showing it.
void empty_canvas_showing(KvReportType* report_type, void* data)
{
    ViewCanvas* canvas = VIEW_CANVAS(static_cast<ReportTypesGui*>(data)->main_window->canvas);
    if (view_canvas_get_report_type(canvas) == report_type)
        view_canvas_set_contents(canvas, nullptr, nullptr, nullptr);
}

void on_ok_clicked(GtkButton*, gpointer data)
{
    auto* gui = static_cast<ReportTypesGui*>(data);
    std::vector<ReportTypeRow*> pointers = rows_of(gui->store);
    // A refused count keeps the window open with nothing applied.
    if (const char* error = report_type_count_error(static_cast<int>(pointers.size()))) {
        kv_message_show_error(stack_of(gui), error);
        return;
    }
    // Copies the rows into contiguous storage for the span; the copies share their types and name
    // pointers with the store's rows.
    std::vector<ReportTypeRow> rows;
    for (ReportTypeRow* row : pointers)
        rows.push_back(*row);
    KvObjectFile* object_file = gui->session->object_file;
    apply_report_type_rows(object_file, rows, empty_canvas_showing, gui);
    // The rows' names now belong to the types.
    for (ReportTypeRow* row : pointers)
        row->name = nullptr;
    ViewCanvas* canvas = VIEW_CANVAS(gui->main_window->canvas);
    // When the canvas shows no report, for instance after empty_canvas_showing cleared it, the
    // first type's latest report is shown instead.
    if (!view_canvas_get_report(canvas)) {
        KvReportType* first = object_file->report_types_head->next;
        view_canvas_set_contents(canvas, first, kv_report_type_get_latest_report(first), nullptr);
    }
    gui->session->is_modified = 1;
    gui->result = 1;
    gtk_widget_destroy(gui->window);
}

void on_cancel_clicked(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<ReportTypesGui*>(data)->window);
}

void build_window(ReportTypesGui* gui)
{
    gui->window = kv_gui_create_window("Manage report types");
    GtkWidget* vbox = kv_gui_add_vbox(gui->window, 1);
    pack_config_list_frame(&gui->frame, vbox, "Report types", gui->store, "Name",
                           {{"Rename", G_CALLBACK(on_rename_clicked)}, {"Erase", G_CALLBACK(on_erase_clicked)}},
                           {{"Add", G_CALLBACK(on_add_clicked)},
                            {"Read from template", G_CALLBACK(on_read_from_template_clicked)}},
                           1, gui);
    kv::gui::pack_ok_cancel_row(vbox, "OK", G_CALLBACK(on_ok_clicked), G_CALLBACK(on_cancel_clicked), gui);
    gtk_widget_show_all(vbox);
}

}  // namespace

int object_file_gui_manage_report_types(EditorSession* session, MainWindowGui* main_window)
{
    // The store belongs to its guard; the rows it points to are freed by hand below, whatever the
    // outcome.
    kv::GObjectPtr<GtkListStore> store(gtk_list_store_new(COLUMN_COUNT, G_TYPE_STRING, G_TYPE_POINTER));
    ReportTypesGui gui = {};
    gui.session = session;
    gui.main_window = main_window;
    gui.store = store.get();
    GtkTreeIter iter;
    KV_DLIST_FOR(report_type, session->object_file->report_types_head)
        append_row(&gui, report_type, kv_langstr_clone(report_type->name), &iter);
    build_window(&gui);
    kv_window_stack_run_window(session->window_stack, GTK_WINDOW(gui.window), 0, gui.frame.list, nullptr, nullptr);

    for (ReportTypeRow* row : rows_of(gui.store))
        free_row(row);
    // Cancel after a template read still counts as a change, since that type is already in the
    // object file.
    if (!gui.result && gui.read_from_template) {
        session->is_modified = 1;
        return 1;
    }
    return gui.result;
}
