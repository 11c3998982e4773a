#pragma once

// The Editor's main window, built into the start-up window: a notebook of
// the shown report's text sheet and views over one shared canvas, the
// report pickers and menus, the zoom column and the rows that edit marks
// and close-ups. It runs its own main loop until the object file is closed.
// The window only builds widgets and wires signals; the rules it follows
// live in main_window_layout, main_window_keys, main_window_print and the
// editing files.

#include <gtk/gtk.h>

struct EditorSession;
struct KvReport;
struct KvReportType;
struct KvViewDisplayList;
struct Tool;

// The number of tools: the tool bar's thirteen and the close-up tool.
constexpr int MAIN_WINDOW_TOOL_COUNT = 14;
constexpr int MAIN_WINDOW_ID_TOOL = 12;
constexpr int MAIN_WINDOW_CLOSEUP_TOOL = 13;

// The main window's record, on the stack of run_main_window_gui; the
// session points to it while the window runs.
struct MainWindowGui {
    EditorSession* session;
    GtkWidget* window;  // the start-up window, not owned
    GtkWidget* overlay;
    GtkWidget* shade;  // over the whole window while the teleporter runs
    GtkWidget* main_box;
    GtkWidget* object_file_menu_button;
    GtkWidget* report_type_picker;
    GtkWidget* report_menu_button;
    GtkWidget* report_picker;
    GtkWidget* settings_button;
    GtkWidget* notebook;
    GtkWidget* report_contents_menu_button;
    GtkWidget* grid;  // own reference; moved into the current page
    GtkWidget* canvas;
    int show_erased_views;
    GtkWidget* info_row;
    GtkWidget* info_label;
    GtkWidget* learn_more_button;
    GtkWidget* view_contents_row;
    GtkWidget* add_mark_button;
    GtkWidget* add_closeup_button;
    GtkWidget* drawing_panel_row;
    GtkWidget* drawing_panel;
    GtkWidget* closeup_row;
    GtkWidget* finish_closeup_button;
    GtkWidget* margin_space;
    GtkWidget* zoom_column;
    GtkWidget* zoom_in_button;
    GtkWidget* zoom_out_button;
    GtkWidget* zoom_to_fit_button;
    GtkWidget* teleport_button;
    GtkWidget* view_summary_button;
    KvViewDisplayList* view_display_list;  // owned; page n + 1 shows item n
    int notebook_updating;
    int new_mark;
    int id_only;
    int saved_closeup_x;
    int saved_closeup_y;
    int saved_closeup_width;
    int saved_closeup_height;
    Tool* tools[MAIN_WINDOW_TOOL_COUNT];  // NULL for a tool this build lacks
    int key_plus_held;
    int key_minus_held;
    int key_one_held;
    int key_zero_held;
    GMainLoop* loop;  // runs until the file is closed
};

// Builds the window's content into `window`, runs until the object file is
// closed and takes the content out again.
void run_main_window_gui(EditorSession* session, GtkWindow* window);
// Applies every sensitivity and visibility rule to the window.
void layout_gui(EditorSession* session);
// Rebuilds the view pages for the report and shows the page of the view
// the canvas showed before (else the text sheet).
void update_notebook_pages_and_layout_gui(EditorSession* session, KvReportType* report_type, KvReport* report);
// Shows one page: 0 the text sheet, n the view of display-list item n - 1.
void update_notebook_page_contents_and_layout_gui(EditorSession* session, KvReportType* report_type,
                                                  KvReport* report, int page);
// "<object ID> - Kavelstrom Editor 3.2.3", without the ID part before an
// object file is open.
void update_main_window_title(EditorSession* session, GtkWindow* window);
// Sets a new object ID (Latin-1); nothing happens when it is unchanged.
void change_object_id(EditorSession* session, const char* new_id);
// Told by the configuration windows after they changed the object file.
void report_types_have_changed(EditorSession* session);
void mark_id_style_has_changed(EditorSession* session);
void view_font_size_method_has_changed(EditorSession* session);
// Closes the object file unless a mark or close-up is edited or the user
// keeps it open: a modified file (not peeked) is first offered for saving.
void try_to_close_object_file(EditorSession* session);

// The report menu's flags.
enum : int {
    REPORT_MENU_EMBRYONIC = 0x1,           // "Print" instead of "Print report"
    REPORT_MENU_NEW_INSENSITIVE = 0x2,     // "New report"
    REPORT_MENU_CHANGE_INSENSITIVE = 0x4,  // "Edit report details" and "Finish and lock report"
};
// The report menu under the pointer; the chosen entry's value (1 print,
// 2 new, 3 edit details, 4 finish and lock) or 0.
int run_report_menu(int flags);
// The report contents menu; 1 "Manage views", 2 "Show erased views", -1 the
// text sheet, -2 - n the view of display-list item n, or 0.
int run_report_contents_menu(EditorSession* session, int manage_views_insensitive);
