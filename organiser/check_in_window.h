#pragma once

// The "Check in object files" window: the new files and the files that will
// overwrite archived copies, each with its keep and export toggles.

#include "gui/window_stack.h"

struct CheckInChoice;

// Runs the window on the stack; the "Export" column and "Export all" are
// there only `with_export`. 1 when the user proceeds, the keep and export
// choices then stored in the array; 0 for Abort or a closed window.
int check_in_window_run(KvWindowStack* stack, int with_export, CheckInChoice* choices, int count);

// The same on the program's stack, with the export column when the personal
// settings name an export folder.
int run_check_in_window(CheckInChoice* choices, int count);
