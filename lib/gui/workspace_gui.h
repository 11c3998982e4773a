#pragma once

// Workspace flows of the programs: making a new workspace and copying an
// object file into the workspace.

#include "gui/window_stack.h"

struct KvWorkspace;

// Runs the new-workspace assistant; 1 when a workspace was created.
int kv_workspace_gui_create_workspace(KvWindowStack* stack);
// Copies the object file at `path` into the workspace under its object ID.
// The new path, or NULL after a message.
char* kv_workspace_gui_add_file(KvWindowStack* stack, const KvWorkspace* workspace, const char* path);
