/*
 * Shows a parsed CSV table beside a template chooser, a list of error messages and a create
 * button, and creates the object files from the table when the user asks. csv_import_window_run
 * parses and validates the file and loads the workspace's template list. It then fills a
 * CsvImportWindow on its own stack frame, builds the widgets and runs the window on the stack, so
 * every signal handler gets a pointer to that struct while it lives. Each template change re-runs
 * csv_import_check through update_gui, which rewrites the message buffer and shows or hides the
 * template, error and create boxes. Create builds the files, sets result to 1 and destroys the
 * window; Close only destroys it.
 */
#include "organiser/csv_import_window.h"

#include "foundation/csv.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/message.h"
#include "model/template_io.h"
#include "model/workspace.h"
#include "organiser/csv_import.h"

#include <memory>
#include <string>

namespace {

// The scale of the gap between two messages.
constexpr double tiny_scale = 0.33489797668037974;

// State shared by one window's handlers. table and templates are owned by the guards in
// csv_import_window_run, and result stays 0 unless Create ran.
struct CsvImportWindow {
    KvWindowStack* stack;
    KvWorkspace* workspace;
    const char* path;
    std::string folder;  // of the CSV file, where its JPEG files lie
    KvCsvTable* table;
    KvTemplateList* templates;
    GtkWidget* window;
    GtkWidget* template_box;
    GtkWidget* template_combo_box;
    GtkWidget* error_box;
    GtkTextBuffer* error_buffer;
    GtkWidget* create_box;
    GtkWidget* create_button;
    // The same cache object is handed to both csv_import_check and csv_import_create_object_files.
    CsvTemplateCache template_cache;
    std::string chosen_template_path;  // empty when none is chosen
    int result;
};

// Clears the buffer and adds every message again. A blank line in the "tiny" tag goes between two
// messages, and headings go in bold. The button label changes only when creation is possible,
// because the box that holds the button is hidden otherwise.
void update_gui(CsvImportWindow* w)
{
    const CsvImportCheck check = csv_import_check(
        w->table, w->folder.c_str(), w->workspace, w->templates,
        w->chosen_template_path.empty() ? nullptr : w->chosen_template_path.c_str(), w->template_cache);
    gtk_text_buffer_set_text(w->error_buffer, "", 0);
    bool first = true;
    for (const CsvImportMessage& message : check.messages) {
        GtkTextIter end;
        gtk_text_buffer_get_end_iter(w->error_buffer, &end);
        if (!first)
            gtk_text_buffer_insert_with_tags_by_name(w->error_buffer, &end, "\n\n", -1, "tiny", nullptr);
        first = false;
        gtk_text_buffer_get_end_iter(w->error_buffer, &end);
        if (message.heading)
            gtk_text_buffer_insert_with_tags_by_name(w->error_buffer, &end, message.text.c_str(), -1, "bold", nullptr);
        else
            gtk_text_buffer_insert(w->error_buffer, &end, message.text.c_str(), -1);
    }
    gtk_widget_set_visible(w->template_box, check.show_template_box);
    // The error box appears only when the check produced at least one message.
    gtk_widget_set_visible(w->error_box, !check.messages.empty());
    if (check.can_create)
        kv_gui_set_button_label(w->create_button, csv_import_create_button_label(check.record_count).c_str());
    gtk_widget_set_visible(w->create_box, check.can_create);
}

void on_template_changed(GtkComboBox* combo_box, gpointer data)
{
    auto* w = static_cast<CsvImportWindow*>(data);
    // A null entry leaves chosen_template_path empty, which the check and the creation both read
    // as no template.
    const KvTemplateListEntry* entry = kv_template_list_get_entry(w->templates, gtk_combo_box_get_active(combo_box));
    w->chosen_template_path = entry ? entry->path : "";
    update_gui(w);
}

void go_button_clicked_callback(GtkButton*, gpointer data)
{
    auto* w = static_cast<CsvImportWindow*>(data);
    // An empty chosen path is passed as null, as in update_gui.
    csv_import_create_object_files(w->stack, w->workspace, w->table, w->folder.c_str(), w->templates,
                                   w->chosen_template_path.empty() ? nullptr : w->chosen_template_path.c_str(),
                                   w->template_cache);
    // result is set before the window is destroyed, so it is in place when csv_import_window_run
    // returns it.
    w->result = 1;
    gtk_widget_destroy(w->window);
}

void on_close(GtkButton*, gpointer data)
{
    gtk_widget_destroy(static_cast<CsvImportWindow*>(data)->window);
}

// Lays out two columns. On the left are the CSV view (at least 300 by 300) and its status bar. On
// the right are the template box, the error box, the create box and the Close button.
void build(CsvImportWindow* w)
{
    w->window = kv_gui_create_window("CSV import");
    GtkWidget* columns = kv_gui_add_hbox(w->window, 1);
    GtkWidget* left = kv_gui_pack_vbox(columns, 1, 1);
    GtkWidget* view = kv_gui_pack_csv_view(left, w->table);
    gtk_widget_set_size_request(view, 300, 300);
    kv_gui_pack_csv_status_bar(left, w->table);

    GtkWidget* right = kv_gui_pack_vbox(columns, 0, 1);
    gtk_widget_set_size_request(right, 400, 400);
    w->template_box = kv_gui_pack_vbox(right, 0, 1);
    kv_gui_pack_label_for_input_field(w->template_box, "Object file template", 1, 0.0f, 0.5f);
    w->template_combo_box = kv_gui_pack_combo_box_text(w->template_box, 0);
    // The combo entries follow the order of entries_head, so the active index is the index passed
    // to kv_template_list_get_entry.
    KV_DLIST_FOR(entry, w->templates->entries_head)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w->template_combo_box), entry->ui_text);
    // No entry is active at first, so chosen_template_path starts empty.
    g_signal_connect(w->template_combo_box, "changed", G_CALLBACK(on_template_changed), w);

    w->error_box = kv_gui_pack_vbox(right, 1, 1);
    kv_gui_pack_label(w->error_box, "Error messages:", 0.0f, 0.5f);
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(w->error_box, 300, 300, GTK_POLICY_AUTOMATIC,
                                                      GTK_POLICY_AUTOMATIC, GTK_SHADOW_IN);
    GtkWidget* text_view = kv_gui_add_text_view(scrolled, 0);
    w->error_buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view));
    // update_gui inserts with these two tag names, so it must not run before build.
    gtk_text_buffer_create_tag(w->error_buffer, "bold", "weight", 700, nullptr);
    gtk_text_buffer_create_tag(w->error_buffer, "tiny", "scale", tiny_scale, nullptr);

    w->create_box = kv_gui_pack_vbox(right, 0, 1);
    w->create_button = kv_gui_pack_button(w->create_box, "Create object files", 1);
    g_signal_connect(w->create_button, "clicked", G_CALLBACK(go_button_clicked_callback), w);

    // at the bottom right, also while the error box is hidden
    GtkWidget* close = kv_gui_create_button("Close");
    gtk_box_pack_end(GTK_BOX(right), kv_gui_create_alignment_for_widget(close, 1.0f, 1.0f, 0.0f, 0.0f), FALSE, FALSE,
                     0);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close), w);
}

}  // namespace

int csv_import_window_run(KvWindowStack* stack, KvWorkspace* workspace, const char* path)
{
    // kv_csv_table_destroy frees the table on every return path, including the early failure
    // return.
    std::unique_ptr<KvCsvTable, decltype(&kv_csv_table_destroy)> table(kv_csv_parse_file(path), kv_csv_table_destroy);
    if (!table) {
        kv_error_append_utf8_printf("Couldn't read the CSV file:\n\n%s", path);
        kv_message_show_error(stack, kv_error_get());
        return 0;
    }
    kv_csv_validate(table.get());
    kv::TemplateListPtr templates(kv_template_list_load(workspace));

    // Zero-initialised, so result is 0 and chosen_template_path is empty until a handler changes
    // them.
    CsvImportWindow w = {};
    w.stack = stack;
    w.workspace = workspace;
    w.path = path;
    // Only the copy is given to the stripping function, and folder keeps its own std::string of
    // the result.
    kv::GStr folder(g_strdup(path));
    w.folder = kv_fs_utils_strip_entry_name_from_path(folder.get());
    w.table = table.get();
    w.templates = templates.get();
    build(&w);
    // The first check runs before the window is shown, so the boxes start in the right state.
    update_gui(&w);
    // w lives on this frame, so this call must not return while the window can still send signals;
    // w.result is read only after it returns.
    kv_window_stack_run_window(stack, GTK_WINDOW(w.window), 1, nullptr, nullptr, nullptr);
    return w.result;
}
