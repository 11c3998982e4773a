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
// Closes the object file unless the user keeps it open: a modified file
// (not peeked) is first offered for saving.
void try_to_close_object_file(EditorSession* session);
