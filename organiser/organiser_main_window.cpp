/*
 * Builds and runs the Organiser's main window. It shows two naturally sorted list stores, one for
 * workspace object files and one for archive entries, and the archive store is seen through a
 * search filter. Workspace and archive callbacks add, change and remove rows, and each entry finds
 * its row through a sticky association that holds a heap copy of the row's iterator. A
 * self-rescheduling timer keeps the current page in step with the disk, with
 * organiser_refresh_tick choosing each step. run_main_window keeps the window record on its own
 * stack, runs the window, then clears every callback, timer and association that points at it.
 */
#include "organiser/organiser_main_window.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "foundation/sticky.h"
#include "foundation/strnatcmp.h"
#include "gui/css.h"
#include "gui/gui.h"
#include "gui/gui_shared_widgets.h"
#include "gui/settings_gui.h"
#include "gui/window_stack.h"
#include "model/archive.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/workspace.h"
#include "organiser/about_gui.h"
#include "organiser/bulk_printing.h"
#include "organiser/check_in.h"
#include "organiser/csv_import.h"
#include "organiser/file_actions.h"
#include "organiser/organiser_rules.h"

#include <string.h>

#include <optional>

namespace {

// The association kind of list rows: entry to a heap copy of its row's iterator.
constexpr int row_association_kind = 0;
// How long the loading notice stays.
constexpr guint notice_milliseconds = 15000;
// Passed as both size arguments of kv_gui_pack_space in pack_gap, to separate the groups of
// buttons.
constexpr int button_gap = 10;
// Styles the label of the loading notice that show_exe_splash lays over the window.
constexpr char notice_css[] =
    "label { background-color: #f6f6f6; box-shadow: 0px 2px 5px rgba( 0, 0, 0, 0.4 ); padding: 30px 60px; }";
// Stored in the archive store's data column for a locked entry; the Status column renders that
// column as "icon-name", so NULL shows no icon.
constexpr char locked_icon_name[] = "changes-prevent-symbolic";

// Column 0 holds the UTF-8 object ID in both stores; column 1 holds the entry pointer in the
// workspace store and the icon name in the archive store.
enum { COLUMN_ID = 0, COLUMN_DATA = 1 };

// Reads both IDs as new copies and compares them with kv_util_natural_compare, treating a missing
// ID as the empty string.
gint compare_rows(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer)
{
    char* id_a = nullptr;
    char* id_b = nullptr;
    gtk_tree_model_get(model, a, COLUMN_ID, &id_a, -1);
    gtk_tree_model_get(model, b, COLUMN_ID, &id_b, -1);
    int result = kv_util_natural_compare(id_a ? id_a : "", id_b ? id_b : "");
    g_free(id_a);
    g_free(id_b);
    return result;
}

// Sets the sort function and makes the ID column active, ascending. Rows appended at position -1
// therefore move to their sorted place at once.
GtkListStore* create_sorted_store(GType data_type)
{
    GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, data_type);
    gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(store), COLUMN_ID, compare_rows, nullptr, nullptr);
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), COLUMN_ID, GTK_SORT_ASCENDING);
    return store;
}

// Row associations

void associate_row(const void* entry, GtkTreeIter* iter)
{
    // The caller's iterator is a local, so a copy is stored. List store iterators stay valid while
    // their row exists, even when other rows are sorted or removed, so the copy keeps naming the
    // row until dissociate_row.
    kv_sticky_add(entry, row_association_kind, g_memdup2(iter, sizeof *iter));
}

GtkTreeIter* associated_row(const void* entry)
{
    // NULL when no row has been associated with the entry.
    return static_cast<GtkTreeIter*>(kv_sticky_get(entry, row_association_kind));
}

void dissociate_row(const void* entry)
{
    GtkTreeIter* iter = associated_row(entry);
    if (!iter)
        return;
    // The association is removed before the copy is freed, so the sticky store never holds a freed
    // pointer; an entry without a row does nothing.
    kv_sticky_remove(entry, iter);
    g_free(iter);
}

// Workspace list

void on_workspace_entry_added(KvWorkspaceObjectFile* entry, gpointer data)
{
    // The Latin-1 ID is converted for display; if conversion fails, the row gets an empty ID. The
    // entry pointer is stored unowned in the pointer column.
    auto* w = static_cast<OrganiserMainWindow*>(data);
    kv::GStr id(kv_convert_latin1_to_utf8(entry->id));
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(w->workspace_store, &iter, -1, COLUMN_ID, id ? id.get() : "", COLUMN_DATA,
                                      entry, -1);
    associate_row(entry, &iter);
}

// The store's values do not change; the row-changed signal makes the view rerun the cell data
// functions, which read the entry's current summary.
void on_workspace_entry_changed(KvWorkspaceObjectFile* entry, gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    GtkTreeIter* iter = associated_row(entry);
    if (!iter)
        return;
    GtkTreeModel* model = GTK_TREE_MODEL(w->workspace_store);
    GtkTreePath* path = gtk_tree_model_get_path(model, iter);
    gtk_tree_model_row_changed(model, path, iter);
    gtk_tree_path_free(path);
}

// Entries that never got a row, or already lost it, are ignored; otherwise the row goes first and
// then its association.
void on_workspace_entry_removed(KvWorkspaceObjectFile* entry, gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    GtkTreeIter* iter = associated_row(entry);
    if (!iter)
        return;
    gtk_list_store_remove(w->workspace_store, iter);
    dissociate_row(entry);
}

// `w` lives on run_main_window's stack, so clearing with install false, which also clears the user
// data, must happen before that function returns.
void set_workspace_callbacks(OrganiserMainWindow* w, bool install)
{
    KvWorkspace* ws = organiser_workspace();
    ws->added_callback = install ? on_workspace_entry_added : nullptr;
    ws->changed_callback = install ? on_workspace_entry_changed : nullptr;
    ws->removed_callback = install ? on_workspace_entry_removed : nullptr;
    ws->added_user_data = ws->changed_user_data = ws->removed_user_data = install ? w : nullptr;
}

// The pointer column is unowned, so nothing is freed; an unset cell gives NULL.
KvWorkspaceObjectFile* row_entry(GtkTreeModel* model, GtkTreeIter* iter)
{
    gpointer entry = nullptr;
    gtk_tree_model_get(model, iter, COLUMN_DATA, &entry, -1);
    return static_cast<KvWorkspaceObjectFile*>(entry);
}

// The ID turns red when the entry has no summary or its ID does not match; a NULL foreground
// returns the text to the default colour.
void render_object_id(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer)
{
    char* id = nullptr;
    gtk_tree_model_get(model, iter, COLUMN_ID, &id, -1);
    KvWorkspaceObjectFile* entry = row_entry(model, iter);
    bool mismatch = entry && (!entry->summary || !entry->id_matches);
    g_object_set(cell, "text", id ? id : "", "foreground", mismatch ? "red" : nullptr, nullptr);
    g_free(id);
}

// Empty unless the entry has a summary with a latest report. The text depends on the workspace
// settings, which is why settings_callback re-renders rows when the preferred languages change.
void render_latest_report(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter,
                          gpointer)
{
    KvWorkspaceObjectFile* entry = row_entry(model, iter);
    kv::GStr text;
    if (entry && entry->summary && entry->summary->latest_report)
        text.reset(kv_util_get_report_string(organiser_workspace()->settings, entry->summary->latest_report));
    g_object_set(cell, "text", text ? text.get() : "", nullptr);
}

// Archive list

void on_archive_entry_added(KvArchiveEntry* entry, gpointer data)
{
    // The data column is G_TYPE_STRING, so the store keeps its own copy of the icon name, or NULL
    // for an unlocked entry.
    auto* w = static_cast<OrganiserMainWindow*>(data);
    kv::GStr id(kv_convert_latin1_to_utf8(entry->id));
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(w->archive_store, &iter, -1, COLUMN_ID, id ? id.get() : "", COLUMN_DATA,
                                      entry->locked ? locked_icon_name : nullptr, -1);
    associate_row(entry, &iter);
}

// Only the icon cell is rewritten; entries without a row are skipped.
void on_archive_entry_lock_changed(KvArchiveEntry* entry, gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    if (GtkTreeIter* iter = associated_row(entry))
        gtk_list_store_set(w->archive_store, iter, COLUMN_DATA, entry->locked ? locked_icon_name : nullptr, -1);
}

void on_archive_entry_removed(KvArchiveEntry* entry, gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    GtkTreeIter* iter = associated_row(entry);
    if (!iter)
        return;
    gtk_list_store_remove(w->archive_store, iter);
    dissociate_row(entry);
}

// search_entry is still NULL while the archive page is being built, and then every row shows.
// After that, organiser_archive_filter_shows decides from the row's ID and the entry text.
gboolean archive_row_visible(GtkTreeModel* model, GtkTreeIter* iter, gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    if (!w->search_entry)
        return TRUE;
    char* id = nullptr;
    gtk_tree_model_get(model, iter, COLUMN_ID, &id, -1);
    int shows = organiser_archive_filter_shows(id, kv_gui_get_entry_text(w->search_entry));
    g_free(id);
    return shows;
}

// Building

GtkWidget* pack_gap(GtkWidget* box)
{
    return kv_gui_pack_space(box, button_gap, button_gap);
}

// A button gets an icon only when `image` is given. The swapped connection passes `w` as the
// handler's only argument.
GtkWidget* pack_button(GtkWidget* column, const char* label, const char* image, void (*handler)(OrganiserMainWindow*),
                       OrganiserMainWindow* w)
{
    GtkWidget* button = image ? kv_gui_pack_icon_button(column, label, image, 0) : kv_gui_pack_button(column, label, 0);
    g_signal_connect_swapped(button, "clicked", G_CALLBACK(handler), w);
    return button;
}

// Packed at the end of the column, so it stays below the other buttons; it refreshes under the
// busy window, not through refresh_list directly.
GtkWidget* pack_refresh_button(GtkWidget* column, OrganiserMainWindow* w)
{
    GtkWidget* button = kv_gui_create_button("Refresh list");
    gtk_box_pack_end(GTK_BOX(column), button, FALSE, FALSE, 0);
    g_signal_connect_swapped(button, "clicked", G_CALLBACK(organiser_refresh_current_page), w);
    return button;
}

// The selection's "changed" signal calls `on_changed` with `w`, which re-evaluates button
// sensitivity on every selection change.
GtkWidget* pack_list(GtkWidget* box, GtkTreeModel* model, OrganiserMainWindow* w, void (*on_changed)(OrganiserMainWindow*))
{
    GtkWidget* scrolled = kv_gui_pack_scrolled_window(box, -1, -1, GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC,
                                                      GTK_SHADOW_IN);
    GtkWidget* view = kv_gui_add_tree_view(scrolled, TRUE, FALSE, TRUE);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), model);
    g_signal_connect_swapped(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), "changed", G_CALLBACK(on_changed), w);
    return view;
}

GtkTreeViewColumn* append_text_column(GtkWidget* view, const char* title, GtkTreeCellDataFunc render)
{
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(column, title);
    gtk_tree_view_column_pack_start(column, cell, TRUE);
    gtk_tree_view_column_set_cell_data_func(column, cell, render, nullptr, nullptr);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
    return column;
}

// workspace_store must already exist. Only the buttons kept in fields are later made sensitive or
// not by update_workspace_buttons; the others stay enabled.
void build_workspace_page(OrganiserMainWindow* w)
{
    w->workspace_page = kv_gui_create_hbox(kv_gui_get_default_margin());
    w->workspace_view = pack_list(w->workspace_page, GTK_TREE_MODEL(w->workspace_store), w, update_workspace_buttons);
    append_text_column(w->workspace_view, "Object ID", render_object_id);
    append_text_column(w->workspace_view, "Latest report", render_latest_report);

    GtkWidget* c = w->workspace_button_column = kv_gui_pack_vbox(w->workspace_page, FALSE, 1);
    pack_button(c, "New object file", "add_object_file.png", new_object_file_callback, w);
    pack_gap(c);
    w->open_button = pack_button(c, "Open", "open_object_file.png", open_callback, w);
    w->check_in_button = pack_button(c, "Check in", "archive.png", check_in_callback, w);
    w->delete_button = pack_button(c, "Delete", "delete_object_file.png", delete_callback, w);
    pack_gap(c);
    w->workspace_details_button =
        pack_button(c, "Show details", "peek_at_object_file.png", show_workspace_details_callback, w);
    w->workspace_print_button = pack_button(c, "Print", "print.png", print_from_workspace_callback, w);
    pack_gap(c);
    pack_button(c, "Copy to workspace", "add_object_file.png", copy_to_workspace_callback, w);
    w->copy_to_elsewhere_button = pack_button(c, "Copy to elsewhere", "save.png", copy_to_elsewhere_callback, w);
    pack_gap(c);
    pack_button(c, "Import CSV file", "add_object_file.png", import_csv_callback, w);
    pack_gap(c);
    pack_refresh_button(c, w);
}

void on_search_changed(GtkEditable*, gpointer data)
{
    gtk_tree_model_filter_refilter(GTK_TREE_MODEL_FILTER(static_cast<OrganiserMainWindow*>(data)->archive_filter));
}

void on_clear_clicked(GtkWidget*, gpointer data)
{
    kv_gui_set_entry_text(static_cast<OrganiserMainWindow*>(data)->search_entry, "");
}

// The view shows archive_filter, not the store, so its iterators must be converted before reading
// the store, as organiser_get_selected_rows does. Typing in the search entry refilters; Clear
// empties the entry, which refilters too.
void build_archive_page(OrganiserMainWindow* w)
{
    w->archive_page = kv_gui_create_hbox(kv_gui_get_default_margin());
    GtkWidget* list_box = kv_gui_pack_vbox(w->archive_page, TRUE, 1);
    w->archive_view = pack_list(list_box, w->archive_filter, w, update_archive_buttons);

    GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
    GtkTreeViewColumn* status = gtk_tree_view_column_new_with_attributes("Status", icon, "icon-name", COLUMN_DATA, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(w->archive_view), status);
    GtkTreeViewColumn* id = gtk_tree_view_column_new_with_attributes("Object ID", gtk_cell_renderer_text_new(), "text",
                                                                     COLUMN_ID, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(w->archive_view), id);

    GtkWidget* search_row = kv_gui_pack_hbox(list_box, FALSE, 1);
    kv_gui_pack_label_for_input_field(search_row, "Search filter", 0, 0.0f, 0.5f);
    w->search_entry = kv_gui_pack_entry(search_row, TRUE, "", FALSE);
    g_signal_connect(w->search_entry, "changed", G_CALLBACK(on_search_changed), w);
    g_signal_connect(kv_gui_pack_button(search_row, "Clear", 0), "clicked", G_CALLBACK(on_clear_clicked), w);

    GtkWidget* c = w->archive_button_column = kv_gui_pack_vbox(w->archive_page, FALSE, 1);
    w->check_out_button = pack_button(c, "Check out", "archive.png", check_out_callback, w);
    w->peek_button = pack_button(c, "Peek", "peek_at_object_file.png", peek_callback, w);
    pack_gap(c);
    w->unlock_button = pack_button(c, "Unlock", "archive.png", unlock_callback, w);
    w->lock_button = pack_button(c, "Lock", "archive.png", lock_callback, w);
    pack_gap(c);
    w->archive_details_button = pack_button(c, "Show details", "peek_at_object_file.png", show_archive_details_callback, w);
    w->archive_print_button = pack_button(c, "Print", "print.png", print_from_archive_callback, w);
    pack_gap(c);
    pack_refresh_button(c, w);
}

// Position 0 moves each button column before its list and -1 moves it to the end.
void apply_handedness(OrganiserMainWindow* w)
{
    int position = organiser_workspace()->settings->left_handed ? 0 : -1;
    gtk_box_reorder_child(GTK_BOX(w->workspace_page), w->workspace_button_column, position);
    gtk_box_reorder_child(GTK_BOX(w->archive_page), w->archive_button_column, position);
}

// Declared here because build_bottom_row connects it before its definition, which needs set_page
// and the archive functions below.
void settings_callback(OrganiserMainWindow* w);

void about_callback(OrganiserMainWindow*)
{
    kv_about_gui_run(organiser_window_stack());
}

void build_bottom_row(OrganiserMainWindow* w, GtkWidget* vbox)
{
    GtkWidget* row = kv_gui_pack_hbox(vbox, FALSE, 1);
    pack_button(row, "Open file from elsewhere", "open_object_file.png", open_file_from_elsewhere_callback, w);
    GtkWidget* centre = kv_gui_pack_hbox_in_alignment(row, TRUE, 0.5f, 0.5f, 0.0f, 0.0f, 1);
    pack_button(centre, "Fonts", nullptr, fonts_callback, w);
    pack_button(centre, "Layouts", nullptr, layouts_callback, w);
    pack_button(centre, "Remark codesets", nullptr, remark_codesets_callback, w);
    pack_button(centre, "Templates", nullptr, templates_callback, w);
    pack_button(row, "Settings", "settings.png", settings_callback, w);
    pack_button(row, "About", "about.png", about_callback, w);
}

// The pending timeout is removed so it cannot fire on an already hidden box, and its id is zeroed
// so a later show starts clean.
void hide_notice(OrganiserMainWindow* w)
{
    if (w->notice_timer) {
        g_source_remove(w->notice_timer);
        w->notice_timer = 0;
    }
    gtk_widget_hide(w->notice_box);
}

// Returning FALSE lets other focus-out handlers still run.
gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer data)
{
    hide_notice(static_cast<OrganiserMainWindow*>(data));
    return FALSE;
}

// The box is centred in an overlay above the window's content and stays hidden until
// show_exe_splash.
void build_notice(OrganiserMainWindow* w)
{
    w->notice_box = kv_gui_create_vbox(0);
    gtk_widget_set_halign(w->notice_box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(w->notice_box, GTK_ALIGN_CENTER);
    w->notice_label = kv_gui_add_label(w->notice_box, "", 0.5f, 0.5f);
    kv_css_style_widget(w->notice_label, notice_css);
    gtk_overlay_add_overlay(GTK_OVERLAY(w->overlay), w->notice_box);
    gtk_widget_hide(w->notice_box);
    g_signal_connect(w->window, "focus-out-event", G_CALLBACK(on_focus_out), w);
}

// Refreshing

void set_page(OrganiserMainWindow* w, int page)
{
    // Switching refreshes at once. If a tick stopped the polling, refresh_timer is 0 and polling
    // starts again.
    w->current_page = page;
    organiser_refresh_current_page(w);
    if (!w->refresh_timer)
        start_refresh_timeout(w);
}

void on_switch_page(GtkNotebook*, GtkWidget*, guint page, gpointer data)
{
    set_page(static_cast<OrganiserMainWindow*>(data), static_cast<int>(page));
}

// Each tick is one-shot. It clears its own id, always returns G_SOURCE_REMOVE and schedules a new
// tick with the chosen wait, so the interval can change each time. Elapsed time is in whole
// seconds; 2,500,000 microseconds gives 2.
gboolean refresh_tick(gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    w->refresh_timer = 0;
    if (!w->window)
        return G_SOURCE_REMOVE;
    gint64 elapsed = (g_get_monotonic_time() - w->last_refresh) / G_USEC_PER_SEC;
    OrganiserRefreshStep step = organiser_refresh_tick(w->current_page, gtk_window_is_active(GTK_WINDOW(w->window)),
                                                       w->archive != nullptr, w->never_refreshed, elapsed);
    if (step.stop)
        return G_SOURCE_REMOVE;
    if (step.refresh)
        refresh_list(w);
    w->refresh_timer = g_timeout_add_seconds(static_cast<guint>(step.wait_seconds), refresh_tick, w);
    return G_SOURCE_REMOVE;
}

void stop_refresh_timer(OrganiserMainWindow* w)
{
    if (w->refresh_timer) {
        g_source_remove(w->refresh_timer);
        w->refresh_timer = 0;
    }
}

// Returning focus hides the notice; organiser_focus_return_refreshes decides from the page and the
// seconds away whether to refresh.
void on_focus_returned(int seconds_away, gpointer data)
{
    auto* w = static_cast<OrganiserMainWindow*>(data);
    if (!w->window)
        return;
    hide_notice(w);
    if (organiser_focus_return_refreshes(w->current_page, seconds_away))
        refresh_list(w);
}

// An archive change closes the old archive, clears its rows and opens the new one. If the archive
// page is current and an archive opened, it is refreshed at once. A language change re-renders the
// workspace rows' report text, but only while that page is current.
void settings_callback(OrganiserMainWindow* w)
{
    int changes = kv_settings_gui_run(organiser_window_stack(), organiser_workspace(), 0xEF);
    if (changes & KV_SETTINGS_ARCHIVE) {
        close_archive(w);
        gtk_list_store_clear(w->archive_store);
        open_archive(w);
        if (w->current_page == 1 && w->archive)
            set_page(w, 1);
    }
    if (changes & KV_SETTINGS_LEFT_HANDED)
        apply_handedness(w);
    if ((changes & KV_SETTINGS_PREFERRED_LANGUAGES) && w->current_page == 0) {
        GtkTreeModel* model = GTK_TREE_MODEL(w->workspace_store);
        gtk_tree_model_foreach(
            model,
            [](GtkTreeModel* m, GtkTreePath* path, GtkTreeIter* iter, gpointer) {
                // Returning FALSE keeps the walk going over every row.
                gtk_tree_model_row_changed(m, path, iter);
                return FALSE;
            },
            nullptr);
    }
}

void count_row(GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data)
{
    (*static_cast<int*>(data))++;
}

// Any page other than 0 maps to the archive view.
GtkTreeView* page_view(OrganiserMainWindow* w, int page)
{
    return GTK_TREE_VIEW(page == 0 ? w->workspace_view : w->archive_view);
}

}  // namespace

// Selection

GPtrArray* organiser_get_selected_rows(OrganiserMainWindow* window, int page)
{
    // Paths come from the view's model, which for the archive is the filter, so they are converted
    // to store iterators. Each ID copy passes to the row; rows whose ID cannot become Latin-1 are
    // dropped and their copy freed.
    GPtrArray* rows = g_ptr_array_new();
    GtkTreeModel* model = nullptr;
    GList* paths = gtk_tree_selection_get_selected_rows(gtk_tree_view_get_selection(page_view(window, page)), &model);
    for (GList* l = paths; l; l = l->next) {
        GtkTreeIter view_iter;
        if (!gtk_tree_model_get_iter(model, &view_iter, static_cast<GtkTreePath*>(l->data)))
            continue;
        GtkTreeIter iter = view_iter;
        if (page == 1)
            gtk_tree_model_filter_convert_iter_to_child_iter(GTK_TREE_MODEL_FILTER(model), &iter, &view_iter);
        GtkTreeModel* store = GTK_TREE_MODEL(page == 0 ? window->workspace_store : window->archive_store);
        char* id = nullptr;
        gpointer data = nullptr;
        gtk_tree_model_get(store, &iter, COLUMN_ID, &id, COLUMN_DATA, &data, -1);
        // The archive's data column is a copied icon name, of no use here.
        KvWorkspaceObjectFile* entry = page == 0 ? static_cast<KvWorkspaceObjectFile*>(data) : nullptr;
        // gtk_tree_model_get copied the archive icon string, so it is freed here; the workspace
        // pointer is not copied.
        if (page == 1)
            g_free(data);
        char* latin1 = id ? kv_convert_utf8_to_latin1(id) : nullptr;
        if (!latin1) {
            g_free(id);
            continue;
        }
        auto* row = g_new0(OrganiserSelectedRow, 1);
        row->id = id;
        row->id_latin1 = latin1;
        row->entry = entry;
        row->iter = iter;
        g_ptr_array_add(rows, row);
    }
    // Freeing the path list does not affect the rows, which hold store iterators.
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return rows;
}

// NULL is accepted. Each row owns both ID strings, but not `entry`.
void organiser_selected_rows_free(GPtrArray* rows)
{
    if (!rows)
        return;
    for (guint i = 0; i < rows->len; i++) {
        auto* row = static_cast<OrganiserSelectedRow*>(rows->pdata[i]);
        g_free(row->id);
        g_free(row->id_latin1);
        g_free(row);
    }
    g_ptr_array_free(rows, TRUE);
}

// Counts without copying IDs, so rows whose ID would fail Latin-1 conversion are still counted.
int organiser_count_selected_rows(OrganiserMainWindow* window, int page)
{
    int count = 0;
    gtk_tree_selection_selected_foreach(gtk_tree_view_get_selection(page_view(window, page)), count_row, &count);
    return count;
}

// Refreshes between busy begin and busy end on the program's window stack.
void organiser_refresh_current_page(OrganiserMainWindow* window)
{
    KvWindowStack* stack = organiser_window_stack();
    kv_window_stack_busy_begin(stack, 0);
    refresh_list(window);
    kv_window_stack_busy_end(stack);
}

// The window

void update_workspace_buttons(OrganiserMainWindow* window)
{
    // Returns at once after the window is destroyed, since the destroy handler sets `window` to
    // NULL. The Check-in button also depends on whether an archive is open.
    if (!window->window)
        return;
    OrganiserWorkspaceSensitivity s =
        organiser_workspace_sensitivity(organiser_count_selected_rows(window, 0), window->archive != nullptr);
    for (GtkWidget* button : {window->open_button, window->delete_button, window->workspace_details_button,
                              window->workspace_print_button, window->copy_to_elsewhere_button})
        gtk_widget_set_sensitive(button, s.rows_selected);
    gtk_widget_set_sensitive(window->check_in_button, s.check_in);
}

void update_archive_buttons(OrganiserMainWindow* window)
{
    if (!window->window)
        return;
    // All six archive buttons share one sensitivity, decided from the selection count.
    int sensitive = organiser_archive_buttons_sensitive(organiser_count_selected_rows(window, 1));
    for (GtkWidget* button : {window->check_out_button, window->peek_button, window->unlock_button,
                              window->lock_button, window->archive_details_button, window->archive_print_button})
        gtk_widget_set_sensitive(button, sensitive);
}

// hide_notice first removes any running timer, so a second call restarts the 15-second period
// instead of leaving an earlier timer to hide the new text.
void show_exe_splash(OrganiserMainWindow* window, const char* text)
{
    hide_notice(window);
    kv_gui_set_label_text(window->notice_label, text);
    gtk_widget_show(window->notice_box);
    window->notice_timer = g_timeout_add(
        notice_milliseconds,
        [](gpointer data) {
            auto* w = static_cast<OrganiserMainWindow*>(data);
            w->notice_timer = 0;
            gtk_widget_hide(w->notice_box);
            return G_SOURCE_REMOVE;
        },
        window);
}

// On the archive page with no archive open, nothing happens and last_refresh and never_refreshed
// keep their values, which organiser_refresh_tick then sees.
void refresh_list(OrganiserMainWindow* window)
{
    if (window->current_page == 0)
        kv_workspace_refresh(organiser_workspace());
    else if (window->archive)
        kv_archive_refresh(window->archive);
    else
        return;
    window->last_refresh = g_get_monotonic_time();
    window->never_refreshed = 0;
}

// The first tick runs after 1 ms, so organiser_refresh_tick decides the first refresh and every
// later wait.
void start_refresh_timeout(OrganiserMainWindow* window)
{
    stop_refresh_timer(window);
    window->refresh_timer = g_timeout_add(1, refresh_tick, window);
}

// A NULL or empty archive path opens nothing. Without an archive, the archive page is hidden, and
// the notebook first moves to the workspace page if it was showing it.
void open_archive(OrganiserMainWindow* window)
{
    const char* path = organiser_workspace()->settings->archive_path;
    window->archive = path && *path ? kv_archive_open(path) : nullptr;
    if (window->archive) {
        window->archive->added_callback = on_archive_entry_added;
        window->archive->lock_changed_callback = on_archive_entry_lock_changed;
        window->archive->removed_callback = on_archive_entry_removed;
        window->archive->added_user_data = window->archive->lock_changed_user_data =
            window->archive->removed_user_data = window;
        gtk_widget_show(window->archive_page);
    } else {
        if (gtk_notebook_get_current_page(GTK_NOTEBOOK(window->notebook)) == 1)
            gtk_notebook_set_current_page(GTK_NOTEBOOK(window->notebook), 0);
        gtk_widget_hide(window->archive_page);
    }
    update_workspace_buttons(window);
}

// The callbacks are cleared first so kv_archive_close cannot call into the window. Only the
// associations are freed; the rows stay until the caller clears or drops the store.
void close_archive(OrganiserMainWindow* window)
{
    KvArchive* archive = window->archive;
    if (!archive)
        return;
    archive->added_callback = archive->lock_changed_callback = archive->removed_callback = nullptr;
    // head and tail are sentinels; only the entries between them had rows.
    for (KvArchiveEntry* e = archive->entries_head->next; e != archive->entries_tail; e = e->next)
        dissociate_row(e);
    kv_archive_close(archive);
    window->archive = nullptr;
    update_workspace_buttons(window);
}

// `w` lives on this stack frame, and its address goes to signals, the filter, timers and the
// workspace and archive callbacks. Each of these is removed after the window has run and before
// returning. never_refreshed starts at 1 so the first tick knows no refresh has happened yet.
void run_main_window(void)
{
    KvWindowStack* stack = organiser_window_stack();
    KvWorkspace* workspace = organiser_workspace();
    OrganiserMainWindow w = {};
    w.never_refreshed = 1;

    w.workspace_store = create_sorted_store(G_TYPE_POINTER);
    w.archive_store = create_sorted_store(G_TYPE_STRING);
    w.archive_filter = gtk_tree_model_filter_new(GTK_TREE_MODEL(w.archive_store), nullptr);
    gtk_tree_model_filter_set_visible_func(GTK_TREE_MODEL_FILTER(w.archive_filter), archive_row_visible, &w, nullptr);

    kv::GStr title(kv_gui_generate_main_window_title("Kavelstrom Organiser", nullptr));
    w.window = kv_gui_create_window(title.get());
    w.overlay = kv_gui_add_overlay(w.window);
    GtkWidget* vbox = kv_gui_add_vbox(w.overlay, 1);
    w.notebook = kv_gui_pack_notebook(vbox);
    build_workspace_page(&w);
    kv_gui_append_notebook_page(w.notebook, w.workspace_page, "Workspace object files", 1);
    build_archive_page(&w);
    kv_gui_append_notebook_page(w.notebook, w.archive_page, "Archive", 1);
    apply_handedness(&w);
    g_signal_connect(w.notebook, "switch-page", G_CALLBACK(on_switch_page), &w);
    build_bottom_row(&w, vbox);
    build_notice(&w);
    // Its widgets go with it; nothing may touch them afterwards.
    g_signal_connect(w.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         static_cast<OrganiserMainWindow*>(data)->window = nullptr;
                     }),
                     &w);

    update_workspace_buttons(&w);
    update_archive_buttons(&w);
    set_workspace_callbacks(&w, true);
    open_archive(&w);
    start_refresh_timeout(&w);
    kv_window_stack_set_focus_callback(stack, on_focus_returned, &w);
    // After the run returns, teardown goes in order: the focus callback, the refresh and notice
    // timers, the archive, the workspace callbacks, then the models.
    kv_window_stack_run_window(stack, GTK_WINDOW(w.window), 1, nullptr, nullptr, nullptr);

    kv_window_stack_set_focus_callback(stack, nullptr, nullptr);
    stop_refresh_timer(&w);
    if (w.notice_timer)
        g_source_remove(w.notice_timer);
    // The archive is closed while its store still exists, and close_archive frees its associations
    // first.
    close_archive(&w);
    set_workspace_callbacks(&w, false);
    g_object_unref(w.archive_filter);
    g_object_unref(w.archive_store);
    g_object_unref(w.workspace_store);
    // The workspace entries outlive the window, so their iterator copies are freed here; their
    // rows went with the store.
    for (KvWorkspaceObjectFile* e = workspace->object_files_head->next; e != workspace->object_files_tail;
         e = e->next)
        dissociate_row(e);
}
