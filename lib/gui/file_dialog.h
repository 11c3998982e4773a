#pragma once

// File and folder choosers run as windows on the window stack (the stack may
// be NULL). Their filters come from the file-type table and match file-name
// suffixes case-insensitively. The folder of the last file chosen for a set
// of file types is remembered for the next dialog with the same types, for
// the life of the process. Paths are UTF-8, owned by the caller; NULL means
// nothing was chosen (cancel or a path that is not UTF-8), with no message.

#include "foundation/formats.h"
#include "gui/window_stack.h"

#include <glib.h>

#include <array>

// An open dialog for files of the given types: a combined entry named
// `filter_name` (NULL: "Matching files") when there is more than one type,
// one entry per type and "All files". `title` NULL gives "Open".
char* kv_file_dialog_get_file_path_for_reading_(KvWindowStack* stack, const char* title, const char* filter_name,
                                                const KvFileType* types, int count);
// The same choosing several files: a new list of new paths in the dialog's
// order (free with kv_util_free_glist_with_data), or NULL.
GList* kv_file_dialog_get_multiple_file_paths_for_reading_(KvWindowStack* stack, const char* title,
                                                           const char* filter_name, const KvFileType* types,
                                                           int count);
template <class... Types>
char* kv_file_dialog_get_file_path_for_reading(KvWindowStack* stack, const char* title, const char* filter_name,
                                               Types... types)
{
    const std::array<KvFileType, sizeof...(types)> array = {static_cast<KvFileType>(types)...};
    return kv_file_dialog_get_file_path_for_reading_(stack, title, filter_name, array.data(),
                                                     static_cast<int>(array.size()));
}
template <class... Types>
GList* kv_file_dialog_get_multiple_file_paths_for_reading(KvWindowStack* stack, const char* title,
                                                          const char* filter_name, Types... types)
{
    const std::array<KvFileType, sizeof...(types)> array = {static_cast<KvFileType>(types)...};
    return kv_file_dialog_get_multiple_file_paths_for_reading_(stack, title, filter_name, array.data(),
                                                               static_cast<int>(array.size()));
}

// A save dialog for one file type, proposing `proposed_name` (NULL:
// "untitled" and the type's extension; a name with a folder opens in that
// folder, else in the remembered one). A name typed without extension gets
// the type's. Choosing an existing folder shows an error and opens the
// dialog again; an existing file asks whether to overwrite it (No opens the
// dialog again).
char* kv_file_dialog_get_file_path_for_writing(KvWindowStack* stack, const char* proposed_name,
                                               KvFileType file_type);
// The save dialog proposing the NTFS-safe name of the (Latin-1) object ID.
char* kv_file_dialog_get_printout_file_path(KvWindowStack* stack, const char* object_id, KvFileType file_type);
// A folder chooser titled with the explanatory text (NULL: "Select Folder");
// the path has no trailing separator.
char* kv_file_dialog_get_folder_path(KvWindowStack* stack, const char* text);

// Forgets the remembered folders.
void kv_file_dialog_clean_up(void);

// The pure parts of the dialogs.

// One entry of a dialog's filter list.
struct KvFileDialogFilter {
    char* name;       // "JPEG files (.jpg;.jpeg)"
    char** patterns;  // NULL-terminated: "*.jpg", "*.jpeg"
};
// The filter list for the types: the combined entry (more than one type),
// one entry per type, "All files (*)" with "*". New array of *n entries.
KvFileDialogFilter* kv_file_dialog_create_filters(const char* filter_name, const KvFileType* types, int count,
                                                  int* n);
void kv_file_dialog_free_filters(KvFileDialogFilter* filters, int n);
// 1 when the last part of `name` matches one of the patterns: "*" matches
// everything, "*.ext" a name ending in ".ext" in any letter case.
int kv_file_dialog_does_file_name_match_patterns(const char* name, const char* const* patterns);
// The types' names joined by "#": "JPEG#PNG". New text.
char* kv_file_dialog_create_remembered_folder_key(const KvFileType* types, int count);
// The remembered folder for the types, borrowed, or NULL.
const char* kv_file_dialog_get_remembered_folder_path(const KvFileType* types, int count);
// `proposed_name`, or "untitled" and the type's extension with its period.
// New text.
char* kv_file_dialog_create_proposed_file_name(const char* proposed_name, KvFileType file_type);
// The path with the type's extension appended when its last part has no
// extension at all. New text.
char* kv_file_dialog_add_default_extension(const char* path, KvFileType file_type);
