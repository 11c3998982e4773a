#pragma once

// The program's stack of open windows. Each window runs modal over the one
// below it, in a nested main loop, while the windows below stay insensitive.
// Long operations push a busy entry: the wait cursor on every window, an
// optional "Please wait" window and an optional Abort button the operation
// polls. A native-dialog entry holds the place of a dialog shown by the
// platform. Main thread only.

#include <gtk/gtk.h>

// The busy window of a busy entry; owned by its entry.
struct KvBusyRecord {
    GtkWidget* busy_window;  // NULL until shown
    GtkWidget* inner_vbox;
    GtkWidget* message_label;
    GtkWidget* abort_alignment;
    GtkWidget* abort_button;
    int abort_flag;
};

// Told 1 when the stack sets a named cursor on the entry's window, 0 when it
// clears the cursor so that the window's own cursors show.
typedef void (*KvWindowStackMouseCursorCallback)(int cursor_imposed, gpointer data);
// Told the whole seconds the program was away when it gets the focus back.
typedef void (*KvWindowStackFocusCallback)(int seconds_away, gpointer data);

// One entry: a window entry (window set), a busy entry (busy record set) or
// a native-dialog entry (neither).
struct KvWindowStackNode {
    GtkWindow* window;  // not owned; NULL once the window is finalized
    KvWindowStackMouseCursorCallback mouse_cursor_callback;
    gpointer cursor_data;
    KvBusyRecord* busy_record;
    KvWindowStackNode* prev;
    KvWindowStackNode* next;
};

struct KvWindowStack {
    int lost_focus;
    gint64 lost_at_seconds;       // time of the latest focus-out, on the
    gint64 lost_at_microseconds;  // monotonic clock
    KvWindowStackFocusCallback focus_callback;
    gpointer focus_data;
    // Bottom entry first; the entry before the tail is the topmost.
    KvWindowStackNode* entries_head;
    KvWindowStackNode* entries_tail;
    GSList* focus_checks;  // ids of the pending focus-check sources
};

// The first stack also answers the foundation's calls for the Abort button;
// destroying the last one clears them.
KvWindowStack* kv_window_stack_new(void);
// Frees the entries left and the stack (NULL allowed); destroys no window.
void kv_window_stack_destroy(KvWindowStack* stack);

// Adds a window entry on top: the window becomes modal and transient over
// the topmost window below it (which turns insensitive), or a root window
// when the stack held only busy entries.
void kv_window_stack_push_window(KvWindowStack* stack, GtkWindow* window);
// Adds a native-dialog entry; returns the window that owns the dialog (now
// insensitive), or NULL at the bottom.
GtkWindow* kv_window_stack_push_native_window(KvWindowStack* stack);
// Removes the topmost entry unless it is a busy entry.
void kv_window_stack_pop_window(KvWindowStack* stack);
// Pushes the window, maximizes it when asked, shows it, focuses `focus`
// (or nothing) and runs a nested main loop until the window is destroyed,
// which pops it. The window's children must already be shown.
void kv_window_stack_run_window(KvWindowStack* stack, GtkWindow* window, int maximize, GtkWidget* focus,
                                KvWindowStackMouseCursorCallback mouse_cursor_callback, gpointer cursor_data);
// Runs a dialog with gtk_dialog_run, pushed on the stack when there is one
// (modal over its topmost window) and popped afterwards. The dialog is left
// for the caller to read and destroy; the caller holds a reference, since
// the dialog may be destroyed while it runs. Returns the response.
int kv_window_stack_run_dialog(KvWindowStack* stack, GtkWidget* dialog);

void kv_window_stack_set_mouse_cursor_callback(KvWindowStack* stack, KvWindowStackMouseCursorCallback callback,
                                               gpointer data);
void kv_window_stack_set_focus_callback(KvWindowStack* stack, KvWindowStackFocusCallback callback,
                                        gpointer data);

// Begin and end a long operation; no window may be pushed in between.
void kv_window_stack_busy_begin(KvWindowStack* stack, int show_window);
void kv_window_stack_show_busy_window(KvWindowStack* stack);
void kv_window_stack_busy_end(KvWindowStack* stack);
// The busy window's message and title; NULL gives "Please wait".
void kv_window_stack_set_busy_window_message(KvWindowStack* stack, const char* text);
void kv_window_stack_set_busy_window_message_utf8_printf(KvWindowStack* stack, const char* format, ...)
    G_GNUC_PRINTF(2, 3);
void kv_window_stack_show_abort_button(KvWindowStack* stack);
void kv_window_stack_hide_abort_button(KvWindowStack* stack);
// 1 from the click on Abort until the busy period ends.
int kv_window_stack_is_abort_requested(KvWindowStack* stack);

// Presents the topmost window (a busy window when shown; the owner of a
// native dialog). NULL (no stack yet, or no more) does nothing.
void kv_window_stack_present(KvWindowStack* stack);

// Whole seconds from the first time to the second, each given as whole
// seconds and microseconds.
int kv_window_stack_compute_seconds_away(gint64 lost_seconds, gint64 lost_microseconds, gint64 now_seconds,
                                         gint64 now_microseconds);
