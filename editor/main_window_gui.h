#pragma once

// The Editor's main window, built into the start-up window: it shows the
// open object file and runs until the file is closed.

#include <gtk/gtk.h>

struct EditorSession;

// The main window's record, on the stack of run_main_window_gui; the
// session points to it while the window runs.
struct MainWindowGui {
    EditorSession* session;
    GtkWidget* window;   // the start-up window, not owned
    GtkWidget* content;  // the window's child while it runs
    GtkWidget* canvas;   // the ViewCanvas every page shares
    GMainLoop* loop;     // runs until the file is closed
};

// Builds the window's content into `window`, runs until the object file is
// closed and takes the content out again.
void run_main_window_gui(EditorSession* session, GtkWindow* window);
// "<object ID> - Kavelstrom Editor 3.2.3", without the ID part before an
// object file is open.
void update_main_window_title(EditorSession* session, GtkWindow* window);
// Sets a new object ID (Latin-1); nothing happens when it is unchanged.
void change_object_id(EditorSession* session, const char* new_id);
// Told by the configuration windows after they changed the object file.
void report_types_have_changed(EditorSession* session);
void mark_id_style_has_changed(EditorSession* session);
void view_font_size_method_has_changed(EditorSession* session);
// Closes the object file unless the user keeps it open: a modified file
// (not peeked) is first offered for saving.
void try_to_close_object_file(EditorSession* session);
