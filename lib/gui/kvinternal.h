#pragma once

// Helpers shared by the sources of the GUI library; not for programs.

#include "gui/window_stack.h"

#include <gtk/gtk.h>

// Runs a dialog with gtk_dialog_run, pushed on the stack when there is one
// (modal over its topmost window) and popped afterwards. The dialog is left
// for the caller to read and destroy; the caller holds a reference, since
// the dialog may be destroyed while it runs. Returns the response.
int kv_internal_run_dialog_on_stack(KvWindowStack* stack, GtkWidget* dialog);
