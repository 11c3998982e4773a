#pragma once

// The Templates Manager: the components window on the workspace's
// templates folder, with the template editing window for new and edited
// templates.

#include "components/components_manager.h"
#include "gui/kvinternal.h"

// The program's configuration: its application id and its body, which
// runs the user session and the components window.
void templates_manager_configure(KvApplicationConfiguration* config);

// The components window on the "templates" sub-folder.
void run_main_window(KvComponentsManager* manager);

// The components window's callbacks; `user_data` is the start-up record.
// The UI text of a template file (new UTF-8), or NULL when it cannot be
// read.
char* text_callback(const char* path, void* user_data);
// Runs the template editing window on the path; 1 when it saved.
int edit_callback(const char* path, void* user_data);
