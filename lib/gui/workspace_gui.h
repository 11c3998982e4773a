#pragma once

// Workspace flows of the programs: making a new workspace and copying an
// object file into the workspace.

#include "gui/window_stack.h"

struct KvWorkspace;

// Runs the new-workspace assistant; 1 when a workspace was created.
int kv_workspace_gui_create_workspace(KvWindowStack* stack);
// Copies the object file at `path` into the workspace under its object ID,
// where it never replaces a file: one that is there or appears while the
// copy runs stays. The new path, or NULL after a message.
char* kv_workspace_gui_add_file(KvWindowStack* stack, const KvWorkspace* workspace, const char* path);
// When the workspace holds an object file of the ID (Latin-1; `display_id`
// its UTF-8 form): "You already have an object file for %s in your
// workspace." and 1.
int kv_workspace_gui_refuse_object_file_present(KvWindowStack* stack, const KvWorkspace* workspace, const char* id,
                                                const char* display_id);
