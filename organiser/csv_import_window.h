#pragma once

// The "CSV import" window: the CSV data beside the template choice and the
// list of problems found in it, and the button that creates the object
// files once there is none.

#include "gui/window_stack.h"

struct KvWorkspace;

// Reads the CSV file at `path` and runs the window on the stack; a file that
// cannot be read is told and gives 0. 1 when "Create" ran.
int csv_import_window_run(KvWindowStack* stack, KvWorkspace* workspace, const char* path);

// The same on the program's stack and workspace.
int run_csv_import_window(const char* path);
