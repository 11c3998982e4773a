#pragma once

// The Layouts Manager: the workspace's layouts in the components window,
// each listed by its summary (or as a legacy layout); simple layouts are
// created, cloned and edited in the layout editing window.

struct KvApplicationConfiguration;
struct KvComponentsManager;

// The program's configuration: its application id and `run`; several
// instances may run.
void layouts_manager_configure(KvApplicationConfiguration* config);
// The components window on the workspace's "layouts" folder.
void layouts_manager_run_main_window(KvComponentsManager* manager);
// The components window's callbacks; `data` is the KvComponentsManager.
char* layouts_manager_text_callback(const char* path, void* data);
int layouts_manager_is_editable_callback(const char* path, void* data);
