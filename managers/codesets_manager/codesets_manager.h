#pragma once

// The Remark Codesets Manager: the components window on the workspace's
// codesets folder, with the codeset editing window for new and edited
// codesets.

#include "components/components_manager.h"
#include "gui/kvinternal.h"

// The program's configuration: its application id and its body, which
// runs the user session and the components window.
void codesets_manager_configure(KvApplicationConfiguration* config);

// The components window on the "codesets" sub-folder.
void run_main_window(KvComponentsManager* manager);

// The components window's callbacks; `user_data` is the start-up record.
// The picker text of a codeset file (new UTF-8), or NULL when it cannot be
// read.
char* text_callback(const char* path, void* user_data);
// Runs the codeset editing window on the path; 1 when it saved.
int edit_callback(const char* path, void* user_data);
