#pragma once

// Helpers shared by the sources of the GUI library, and the shared start-up
// behind kv_main (gui/main.h); not for programs.

#include "gui/window_stack.h"

#include <gtk/gtk.h>

struct KvApplicationConfiguration;

// Runs a dialog with gtk_dialog_run, pushed on the stack when there is one
// (modal over its topmost window) and popped afterwards. The dialog is left
// for the caller to read and destroy; the caller holds a reference, since
// the dialog may be destroyed while it runs. Returns the response.
int kv_internal_run_dialog_on_stack(KvWindowStack* stack, GtkWidget* dialog);

// The start-up: keeps the arguments for `run`, sets GTK_THEME, has
// `init_configuration` fill the configuration, hands over to a running copy
// of a single-instance program (0 at once when it answers), then runs the
// GtkApplication whose signals start the services, call `run` and shut
// down. Returns the exit status.
int kv_internal_main(int argc, char** argv, void (*init_configuration)(KvApplicationConfiguration* config));

// The single-instance socket of an application in the private folder:
// "<id>.socket", or "<32 hexadecimal digits of the id's SHA-256>.socket"
// when the id is not a plain application id or the path would not fit a
// socket address. NULL when even that does not fit. New text.
//
// The copy that serves the socket holds an exclusive lock on the socket's
// path with ".lock" appended for its life; whoever takes that lock owns the
// name, and a socket left there by a copy that is gone is replaced. Peers of
// another user are refused. One-byte commands, each echoed: "p" presents
// the program (on its main thread, while `run` runs), "x" stops the server
// (the name is free once it is echoed); anything but exactly one byte gets
// no answer.
char* kv_internal_get_pipe_name(const char* folder, const char* application_id);

// The suite's lock file in the private folder: every program holds a shared
// lock on it for its life; the one that gets an exclusive lock at start-up
// is the only program of the suite running and removes the stale temporary
// files first.
inline constexpr char KV_INTERNAL_SUITE_LOCK_FILE_NAME[] = "running.lock";

// The display-scale rule for the primary monitor: "1" when its rectangle is
// known and its smaller side is at most 1299 pixels; otherwise "2" when its
// effective horizontal DPI is known and from 144 to 191; otherwise NULL
// (the scale is left to GTK). Only the rule: GDK's own scale handling and
// the user's GDK_SCALE apply here.
const char* kv_internal_get_display_scale(int have_rectangle, int width, int height, int have_dpi, int dpi_x);
