#pragma once

// The Workspace Tool: one window that shows and changes the stored path of
// the user's workspace folder. It opens no workspace. Single instance: a
// second start brings the running window forward.

#include "gui/kvinternal.h"
#include "gui/window_stack.h"

// The program's configuration: its application id, its body and its
// present callback.
void workspace_tool_configure(KvApplicationConfiguration* config);

// Runs the window on the stack until it closes.
void run_main_window(KvWindowStack* stack);

// Stores the trimmed text as the workspace folder path; an empty text
// deletes the stored path. 0 with the reason in the error chain.
int workspace_tool_store_path(const char* text);
