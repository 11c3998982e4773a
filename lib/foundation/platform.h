#pragma once

// Platform services: temporary files and folders, the install and documents
// folders, file identity, free disk space, the per-user registry strings,
// starting programs, and opening a file with its default program.

#include <glib.h>
#include <stdio.h>

struct KvWindowStack;

// An anonymous file in the system temp folder, open in "w+b" mode; it has no
// name and vanishes when closed. "Error retrieving system temp path.",
// "Error generating temp file name.", "Error creating system temp file.",
// "Error opening new temp file."
FILE* kv_platform_create_temp_file(void);
// Writes the `size` bytes of a new temp file from its start: 1, or 0 with
// the error chain set and errno telling why.
typedef int (*KvTempFileFill)(FILE* file, gpointer user_data);
// An anonymous file as above, made where copying into it is cheapest and
// filled by `fill`: an unnamed file in the folder of `path` (the same file
// system), else in the user's cache folder (on disk, where the temp folder
// may be in memory), else as above (`path` NULL: only as above). A folder whose file system has
// no room for `size` bytes is passed over, and so is one where `fill` runs
// out of room (ENOSPC, EDQUOT, EFBIG): that file is dropped and `fill` is
// called again on a file in the next folder. Any other failure of `fill`
// fails at once. Once `fill` has run, the chain of a failure is its own,
// even where no file can be made after it.
FILE* kv_platform_create_temp_file_near(const char* path, guint64 size, KvTempFileFill fill, gpointer user_data);
// 1 by default; 0 makes the room for such files be looked for as on file
// systems without fallocate (for tests).
void kv_platform_use_fallocate(int enabled);
// 1 by default; 0 takes every folder to have room for such files, as where
// free blocks are miscounted or a quota is not seen (for tests).
void kv_platform_look_for_room(int enabled);
// The suite's private per-user temp folder, created when missing; refused
// when it is not a folder of this user that only this user may use.
// "Couldn't get system temp path."
char* kv_platform_get_temp_files_folder_path(void);
// "temp", the process ID in eight hexadecimal digits and ".odt" in that folder.
char* kv_platform_get_temp_legacy_printout_file_path(void);

// The folder of the running program. "Error getting exe path from system."
char* kv_platform_get_install_folder_path(void);
// The user's documents folder, else the home folder.
char* kv_platform_get_documents_folder_path(void);
// 1 when both paths name the same existing file or folder; sets no error.
int kv_platform_compare_file_system_paths(const char* path1, const char* path2);
// 1 when the file's parent folder is the same folder as `folder_path`
// (compared by identity on disk, not by text).
int kv_util_is_file_path_in_folder(const char* folder_path, const char* file_path);

// 1 when the free space the user may use in `folder_path` (NULL: the system
// temp folder) is enough for printing, or cannot be asked for; else 0 and
// "There is not enough disk space on this computer.". Legacy printouts need
// 150,000,000 bytes, other printing 200,000,000.
int kv_platform_has_enough_disk_space_for_printing_in_folder(const char* folder_path, int legacy);
int kv_platform_has_enough_disk_space_for_printing(int legacy);
// The rule alone; sets no error.
int kv_platform_is_free_disk_space_enough_for_printing(guint64 free_bytes, int legacy);

// Per-user string values, stored by key (a path such as "Software\Kavelstrom")
// and value name. A missing key or value reads as success with NULL and
// deletes as success.
int kv_platform_read_string_from_registry(char** text, const char* key, const char* value_name);
int kv_platform_write_string_to_registry(const char* key, const char* value_name, const char* text);
int kv_platform_delete_value_in_registry(const char* key, const char* value_name);

// New text in double quotes with each double quote written as a backslash
// and a double quote; trailing backslashes follow the closing quote.
char* kv_platform_escape_string_for_command_line(const char* text);
// The exact inverse: blanks separate arguments, double quotes group, a
// backslash and a double quote is a double quote, all else is literal.
// A NULL-terminated vector (empty for a blank line), freed with g_strfreev.
char** kv_platform_split_command_line(const char* command_line);
// The file name of one of the suite's programs from its display name:
// "Kavelstrom Editor" gives "kavelstrom-editor".
char* kv_platform_get_program_file_name(const char* program_name);

// Starts a program and does not wait; 1 when it started. No shell is
// involved and no descriptors but the standard ones are inherited.
int kv_platform_run_argv(const char* const* argv);
int kv_platform_run_command_line(const char* command_line);
// Starts a program in a process group of its own and waits for it, letting
// interface events through when there is a window stack. Once `seconds`
// (when not negative) have passed, the stack's Abort button is shown and
// Abort kills the whole group; without a stack the group is killed then.
// 1 when the program ended by itself.
int kv_platform_run_argv_and_wait(const char* const* argv, int seconds, KvWindowStack* window_stack);
int kv_platform_run_command_line_and_wait(const char* command_line, int seconds,
                                          KvWindowStack* window_stack);

// Opens the file with the program the desktop associates with its type.
int kv_platform_open_file_with_default_app(const char* path);
