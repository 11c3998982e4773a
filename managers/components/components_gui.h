#pragma once

// The components window: a sorted list of one sub-folder of the workspace
// folder (templates, layouts, remark codesets or fonts), each file shown by
// a one-line text its manager computes, with buttons to add, create, clone,
// edit, copy, delete and refresh. Every manager program is one call of it;
// the window knows nothing of the formats.

#include "foundation/formats.h"

struct KvWindowStack;
struct KvWorkspace;

// The UI text of a file (new UTF-8 text), or NULL to mark it incompatible.
typedef char* (*KvComponentsTextCallback)(const char* path, void* user_data);
// Opens the manager's editing window on an existing or a new path.
typedef int (*KvComponentsEditCallback)(const char* path, void* user_data);
// Whether a file may be cloned and edited.
typedef int (*KvComponentsIsEditableCallback)(const char* path, void* user_data);

// Runs the window modally until the user closes it. Without an edit
// callback "Add new", "Clone" and "Edit" are hidden; without an is-editable
// callback every file may be edited.
void kv_components_gui_main_window_run(KvWindowStack* stack, KvWorkspace* workspace, const char* title,
                                       const char* sub_folder, KvFileType file_type, int offers_shipped_items,
                                       KvComponentsTextCallback text_callback,
                                       KvComponentsEditCallback edit_callback,
                                       KvComponentsIsEditableCallback is_editable_callback, void* user_data);
// The "Select one to add" window: a new path or NULL.
char* kv_components_gui_get_bundled_file_path(KvWindowStack* stack, KvWorkspace* workspace, const char* sub_folder,
                                              KvFileType file_type, KvComponentsTextCallback text_callback,
                                              void* user_data);
// The "Add new" window: a new path naming a file that does not exist yet,
// or NULL.
char* kv_components_gui_get_new_file_path(KvWindowStack* stack, KvWorkspace* workspace, const char* sub_folder,
                                          KvFileType file_type, KvComponentsTextCallback text_callback,
                                          void* user_data);

// Shipped items come from this folder's sub-folders instead of the install
// folder's; NULL goes back to the install folder (for tests).
void kv_components_gui_set_install_folder_path(const char* path);
