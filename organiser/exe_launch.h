#pragma once

// Starting the other programs of the suite from the install folder: by
// absolute path with an argument vector, never through a shell, without
// waiting. Each returns 1 when the process was created, else 0 with the
// error chain set (also when the program file is missing).

#include <glib.h>

// The argument vector that starts the program (a name such as "Kavelstrom
// Editor") from `install_folder`: the program file's path, then the
// arguments (NULL: none). New, freed with g_strfreev.
char** organiser_build_launch_argv(const char* install_folder, const char* program_name,
                                   const char* const* arguments);

// Programs start from this folder instead of the install folder; NULL goes
// back to the install folder. For tests with programs of their own.
void kv_exe_set_install_folder_path(const char* path);

int launch_bundled_program(const char* program_name, const char* const* arguments);
// The Editor with the mode switch ("-n", "-e" or "-p") and the path or NULL.
int launch_editor(const char* mode_switch, const char* path);

int kv_exe_create_new_object_file(void);
int kv_exe_open_object_file(const char* path);
int kv_exe_peek_at_object_file(const char* path);
int kv_exe_launch_fonts_manager(void);
int kv_exe_launch_layouts_manager(void);
int kv_exe_launch_remark_codesets_manager(void);
int kv_exe_launch_templates_manager(void);
int kv_exe_launch_workspace_tool(void);

// Waits the pause between two Editor starts while the interface events go on.
void organiser_pause_letting_events_through(gint64 microseconds);
