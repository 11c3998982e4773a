#pragma once

// What the main window's files share: access to the window's parts through
// the session and the handlers one file connects and another defines.

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/main_window_gui.h"
#include "editor/view_canvas.h"

#include <gtk/gtk.h>

struct KvSettings;
struct KvViewDisplayListItem;
struct Tool;

#include "editor/main_window_layout.h"

ViewCanvas* main_window_canvas(EditorSession* session);
DrawingPanel* main_window_panel(EditorSession* session);
// The drawing panel's active tool, or NULL.
Tool* main_window_active_tool(EditorSession* session);

// What the canvas shows and the session is in, for the layout rules.
MainWindowLayoutInput main_window_layout_input(EditorSession* session);

// main_window_gui.cpp
void apply_handedness(MainWindowGui* gui);
// main_window_pages.cpp
// The escaped name of a display-list item's view in the first preferred
// language, struck through for a view of an earlier report; new text.
char* view_item_markup(const KvSettings* settings, const KvViewDisplayListItem* item);
void on_switch_page(GtkNotebook* notebook, GtkWidget* page, guint number, MainWindowGui* gui);
// The page that shows the canvas's view appearance (0 for none).
int page_of_canvas_view(MainWindowGui* gui);
// main_window_menus.cpp
void zoom_canvas(MainWindowGui* gui, int kind);
void teleport(MainWindowGui* gui);
void on_display_options_clicked(GtkButton* button, MainWindowGui* gui);
void on_report_menu_clicked(GtkButton* button, MainWindowGui* gui);
void on_report_contents_menu_pressed(GtkButton* button, MainWindowGui* gui);
void on_object_file_menu_clicked(GtkButton* button, MainWindowGui* gui);
void on_report_type_picked(GtkWidget* picker, gpointer report_type, MainWindowGui* gui);
void on_report_picked(GtkWidget* picker, gpointer report_type, gpointer report, MainWindowGui* gui);
// main_window_closing.cpp
void on_settings_clicked(GtkButton* button, MainWindowGui* gui);
void on_snapshot_clicked(GtkButton* button, MainWindowGui* gui);
void on_learn_more_clicked(GtkButton* button, MainWindowGui* gui);
// main_window_tools.cpp
void create_tools(MainWindowGui* gui);
void destroy_tools(MainWindowGui* gui);
