#pragma once

// The Organiser's main window: the workspace's object files and the shared
// archive in two notebook pages, each list with its button column, kept in
// step with the disk by polling. Every handler of the window and of the
// windows it opens receives this record.

#include <glib.h>
#include <gtk/gtk.h>

struct KvArchive;
struct KvWindowStack;
struct KvWorkspace;

struct OrganiserMainWindow {
    KvArchive* archive;  // NULL when the settings name no archive or it cannot be opened
    GtkListStore* workspace_store;  // object ID (UTF-8), KvWorkspace entry
    GtkListStore* archive_store;    // object ID (UTF-8), status icon name or NULL
    GtkTreeModel* archive_filter;   // search filter over the archive store
    GtkWidget* window;
    GtkWidget* overlay;
    GtkWidget* notebook;
    GtkWidget* workspace_page;
    GtkWidget* workspace_view;
    GtkWidget* workspace_button_column;
    GtkWidget* open_button;
    GtkWidget* check_in_button;
    GtkWidget* delete_button;
    GtkWidget* workspace_details_button;
    GtkWidget* workspace_print_button;
    GtkWidget* copy_to_elsewhere_button;
    GtkWidget* archive_page;
    GtkWidget* archive_view;
    GtkWidget* archive_button_column;
    GtkWidget* search_entry;
    GtkWidget* check_out_button;
    GtkWidget* peek_button;
    GtkWidget* unlock_button;
    GtkWidget* lock_button;
    GtkWidget* archive_details_button;
    GtkWidget* archive_print_button;
    GtkWidget* notice_box;
    GtkWidget* notice_label;
    guint notice_timer;
    int current_page;  // 0 workspace, 1 archive
    gint64 last_refresh;  // monotonic microseconds of the last refresh
    int never_refreshed;
    guint refresh_timer;  // 0 when stopped
    int printing_source;  // 0 workspace, 1 archive
    struct KvLegacyPrintoutOpenofficeSession* legacy_session;  // during a legacy bulk run
    char* legacy_printout_path;                                // during a legacy bulk run
    int copy_to_elsewhere_cancelled;
};

// The program's window stack and workspace.
KvWindowStack* organiser_window_stack(void);
KvWorkspace* organiser_workspace(void);
// Sets both; the program's `run` does, and tests that drive the window.
void organiser_set_program_state(KvWindowStack* stack, KvWorkspace* workspace);

void run_main_window(void);
void show_exe_splash(OrganiserMainWindow* window, const char* text);
void refresh_list(OrganiserMainWindow* window);
void start_refresh_timeout(OrganiserMainWindow* window);
void open_archive(OrganiserMainWindow* window);
void close_archive(OrganiserMainWindow* window);
void update_workspace_buttons(OrganiserMainWindow* window);
void update_archive_buttons(OrganiserMainWindow* window);

// A selected row of a page: its object ID in UTF-8 and in Latin-1, and on
// the workspace page its entry.
struct OrganiserSelectedRow {
    char* id;         // UTF-8, owned
    char* id_latin1;  // owned
    struct KvWorkspaceObjectFile* entry;  // workspace page only, else NULL
    GtkTreeIter iter;  // in the page's store
};
// The selected rows of the page (0 workspace, 1 archive) in list order,
// without the rows whose ID cannot be converted to Latin-1; a new array
// of new rows, freed with organiser_selected_rows_free.
GPtrArray* organiser_get_selected_rows(OrganiserMainWindow* window, int page);
void organiser_selected_rows_free(GPtrArray* rows);
// How many rows of the page are selected.
int organiser_count_selected_rows(OrganiserMainWindow* window, int page);
// Refreshes the current page under the busy window.
void organiser_refresh_current_page(OrganiserMainWindow* window);
