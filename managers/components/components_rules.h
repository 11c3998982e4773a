#pragma once

// The rules of the components window, without a display: which entries of a
// component folder it lists, which files it adds, the name rule of "Add new"
// and the making of a missing component folder. Failing checks leave their
// message in the error chain.

#include "components/components_gui.h"

// 1 when the name ends with the type's default extension with its period,
// in any ASCII letter case.
int kv_components_has_extension(const char* name, KvFileType file_type);

// The names of the folder's regular files that end with the type's
// extension, in the folder's order (sorted by bytes). A new NULL-terminated
// vector (g_strfreev); empty when the folder cannot be opened.
char** kv_components_list_file_names(const char* folder_path, KvFileType file_type);

// A file to add must end with the extension: "The file name must end with
// "%s".".
int kv_components_check_added_file_name(const char* path, KvFileType file_type);

// The folder of one kind of component (`sub_folder` names it in the
// messages): 1 when it is a folder, made (one level) when missing. 0 with
// the reason in the error chain when it cannot be reached or made.
int kv_components_ensure_folder(const char* folder_path, const char* sub_folder);

// The name rule of "Add new" on a trimmed name: longer than the extension
// and ending with it; every byte before it a lowercase ASCII letter, a digit
// or "_".
int kv_components_check_new_file_name(const char* name, KvFileType file_type);

// "Add new": the text trimmed and checked by the name rule, then the path in
// the folder, which must not be taken. A new path, or NULL with the reason
// in the error chain; a taken name is named by the text callback's UI text
// of the file there when it gives one.
char* kv_components_create_new_file_path(const char* folder_path, KvFileType file_type, const char* text,
                                         KvComponentsTextCallback text_callback, void* user_data);
