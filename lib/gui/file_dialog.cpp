/*
 * Builds GTK file and folder choosers from file-type descriptions and turns their answers into
 * UTF-8 paths. Each public entry point fills a KvFileDialogTestRequest, and run_chooser passes it
 * either to the installed test hook or to run_file_chooser, which builds, runs and reads the real
 * dialog. Both return a NULL-terminated path array, which run_chooser turns into NULL when it is
 * empty. The readers and the writer share a process-wide table of folders keyed by the joined type
 * names. That table is read before a dialog opens and updated after a successful choice.
 */
#include "gui/file_dialog.h"

#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "gui/dialog_test_seam.h"
#include "gui/gui_guards.h"
#include "gui/message.h"
#include "model/object_file.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// all_files_pattern is also the one pattern the matcher treats as matching every name.
constexpr char matching_files_name[] = "Matching files";
constexpr char all_files_name[] = "All files (*)";
constexpr char all_files_pattern[] = "*";

// When set, run_chooser calls this instead of showing a dialog, and its result is taken over by
// kv::GStrv just like the real dialog's array.
KvFileDialogTestHook test_hook = nullptr;
gpointer test_hook_data = nullptr;

// Key -> folder path, both owned; made on the first remember.
GHashTable* remembered_folder_paths = nullptr;

// The default pattern comes first and the alternative, when the type has one, second; the pointers
// are borrowed from the file-type table and copied only by new_strv.
std::vector<const char*> patterns_of(KvFileType type)
{
    std::vector<const char*> patterns = {kv_file_type_get_default_file_name_extension_wildcard_pattern(type)};
    if (const char* alternative = kv_file_type_get_alternative_file_name_extension_wildcard_pattern(type))
        patterns.push_back(alternative);
    return patterns;
}

char** new_strv(const std::vector<const char*>& texts)
{
    // One extra zeroed slot ends the array with NULL, as g_strfreev and the matcher expect; an
    // empty vector gives an array holding only NULL.
    char** strv = g_new0(char*, texts.size() + 1);
    for (size_t i = 0; i < texts.size(); i++)
        strv[i] = g_strdup(texts[i]);
    return strv;
}

void remember_folder_of(const char* key, const char* file_path)
{
    // The table is made on first use and destroyed by kv_file_dialog_clean_up, after which the
    // next remember makes a new one. Replace frees the previous key and folder stored for the same
    // key.
    if (!remembered_folder_paths)
        remembered_folder_paths = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    // The strip function receives a copy, and its result becomes the stored value, which the table
    // frees.
    char* folder = kv_fs_utils_strip_entry_name_from_path(g_strdup(file_path));
    g_hash_table_replace(remembered_folder_paths, g_strdup(key), folder);
}

const char* remembered_folder_for_key(const char* key)
{
    if (!remembered_folder_paths)
        return nullptr;
    // Borrowed: valid until the same key is remembered again or the table is cleaned up.
    return static_cast<const char*>(g_hash_table_lookup(remembered_folder_paths, key));
}

// The real dialog

gboolean match_filter(const GtkFileFilterInfo* info, gpointer patterns)
{
    // A file without a display name never matches.
    return info->display_name &&
           kv_file_dialog_does_file_name_match_patterns(info->display_name, static_cast<char**>(patterns));
}

void add_filter(GtkFileChooser* chooser, const KvFileDialogFilter& entry)
{
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.name);
    // Each GTK filter keeps its own copy of the patterns and frees it with g_strfreev, so the
    // caller may free the request's filter array once the dialog is done.
    gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, match_filter, g_strdupv(entry.patterns),
                               reinterpret_cast<GDestroyNotify>(g_strfreev));
    gtk_file_chooser_add_filter(chooser, filter);
}

char** run_file_chooser(const KvFileDialogTestRequest& request)
{
    // Open and open-multiple share the open action; only select-multiple tells them apart.
    GtkFileChooserAction action = GTK_FILE_CHOOSER_ACTION_OPEN;
    const char* accept_label = "_Open";
    if (request.kind == KV_FILE_DIALOG_KIND_SAVE) {
        action = GTK_FILE_CHOOSER_ACTION_SAVE;
        accept_label = "_Save";
    } else if (request.kind == KV_FILE_DIALOG_KIND_FOLDER) {
        action = GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        accept_label = "_Select";
    }
    GtkWidget* dialog = gtk_file_chooser_dialog_new(request.title, nullptr, action, "_Cancel", GTK_RESPONSE_CANCEL,
                                                    accept_label, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // Local-only keeps the chooser to files with local file names, which
    // gtk_file_chooser_get_filenames returns.
    gtk_file_chooser_set_local_only(chooser, TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.kind == KV_FILE_DIALOG_KIND_OPEN_MULTIPLE);
    // The save dialog asks its own overwrite question.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    for (int i = 0; i < request.filter_count; i++)
        add_filter(chooser, request.filters[i]);
    if (request.folder) {
        // The folder is UTF-8 while the chooser wants file-name encoding; when conversion fails
        // the chooser keeps its own starting folder.
        kv::GStr folder(g_filename_from_utf8(request.folder, -1, nullptr, nullptr, nullptr));
        if (folder)
            gtk_file_chooser_set_current_folder(chooser, folder.get());
    }
    if (request.name)
        gtk_file_chooser_set_current_name(chooser, request.name);

    kv::HeldWidget held = kv::hold_widget(dialog);
    GPtrArray* paths = g_ptr_array_new();
    // Any response other than accept, closing the window included, leaves the array empty.
    if (kv_window_stack_run_dialog(request.stack, dialog) == GTK_RESPONSE_ACCEPT) {
        GSList* files = gtk_file_chooser_get_filenames(chooser);
        for (GSList* file = files; file; file = file->next) {
            // Names that are not UTF-8 are left out.
            if (char* path = g_filename_to_utf8(static_cast<char*>(file->data), -1, nullptr, nullptr, nullptr))
                g_ptr_array_add(paths, path);
        }
        g_slist_free_full(files, g_free);
    }
    // The array ends with NULL in every case, so a cancel gives an array whose first entry is NULL
    // rather than a NULL pointer.
    g_ptr_array_add(paths, nullptr);
    return reinterpret_cast<char**>(g_ptr_array_free(paths, FALSE));
}

// The chosen paths, or NULL for nothing chosen (an empty vector included).
kv::GStrv run_chooser(const KvFileDialogTestRequest& request)
{
    kv::GStrv paths(test_hook ? test_hook(&request, test_hook_data) : run_file_chooser(request));
    // Collapsing the empty array here lets every caller treat NULL as the only no-choice result.
    if (paths && !paths.get()[0])
        paths.reset();
    return paths;
}

kv::GStrv run_dialog_for_reading(KvWindowStack* stack, const char* title, const char* filter_name,
                                 const KvFileType* types, int count, bool multiple)
{
    int filter_count = 0;
    KvFileDialogFilter* filters = kv_file_dialog_create_filters(filter_name, types, count, &filter_count);
    kv::GStr key(kv_file_dialog_create_remembered_folder_key(types, count));
    KvFileDialogTestRequest request = {};
    request.kind = multiple ? KV_FILE_DIALOG_KIND_OPEN_MULTIPLE : KV_FILE_DIALOG_KIND_OPEN;
    request.stack = stack;
    request.title = title ? title : "Open";
    request.filters = filters;
    request.filter_count = filter_count;
    request.folder = remembered_folder_for_key(key.get());
    kv::GStrv paths = run_chooser(request);
    // Freeing right after the run is possible because each GTK filter holds its own pattern
    // copies.
    kv_file_dialog_free_filters(filters, filter_count);
    // Only the first chosen path sets the remembered folder, also when several are chosen.
    if (paths)
        remember_folder_of(key.get(), paths.get()[0]);
    return paths;
}

// Where a save dialog opens for a path: its folder and its name.
void split_path(const char* path, std::string* folder, std::string* name)
{
    // Stripping works on a copy so `path` stays intact for the name lookup.
    kv::GStr dir(kv_fs_utils_strip_entry_name_from_path(g_strdup(path)));
    *folder = dir.get();
    *name = kv_fs_utils_find_entry_name_in_path(path);
}

bool is_existing_folder(const char* path)
{
    // The zeroed info makes a failed lookup read as neither a folder nor an existing entry.
    KvFileInfo info = {};
    return kv_fs_utils_get_info(path, &info) && info.is_folder;
}

bool is_existing_entry(const char* path)
{
    KvFileInfo info = {};
    return kv_fs_utils_get_info(path, &info) && info.exists;
}

}  // namespace

void kv_file_dialog_set_test_hook(KvFileDialogTestHook hook, gpointer data)
{
    test_hook = hook;
    test_hook_data = data;
}

// The result has count + 2 entries for several types, 2 for one type and 1 (All files only) for
// none. A type with default extension .jpg and alternative *.jpeg is named JPEG files
// (.jpg;.jpeg), the alternative shown without its first character.
KvFileDialogFilter* kv_file_dialog_create_filters(const char* filter_name, const KvFileType* types, int count,
                                                  int* n)
{
    std::vector<KvFileDialogFilter> filters;
    if (count > 1) {
        std::vector<const char*> all;
        for (int i = 0; i < count; i++) {
            for (const char* pattern : patterns_of(types[i]))
                all.push_back(pattern);
        }
        filters.push_back({g_strdup(filter_name ? filter_name : matching_files_name), new_strv(all)});
    }
    for (int i = 0; i < count; i++) {
        const char* alternative = kv_file_type_get_alternative_file_name_extension_wildcard_pattern(types[i]);
        char* name = g_strdup_printf("%s files (%s%s%s)", kv_file_type_get_name(types[i]),
                                     kv_file_type_get_default_file_name_extension_with_period(types[i]),
                                     alternative ? ";" : "", alternative ? alternative + 1 : "");
        filters.push_back({name, new_strv(patterns_of(types[i]))});
    }
    filters.push_back({g_strdup(all_files_name), new_strv({all_files_pattern})});
    *n = static_cast<int>(filters.size());
    // The vector holds raw pointers, so copying hands each name and pattern array over to the
    // result, and the vector's destruction frees neither.
    KvFileDialogFilter* result = g_new0(KvFileDialogFilter, filters.size());
    std::copy(filters.begin(), filters.end(), result);
    return result;
}

void kv_file_dialog_free_filters(KvFileDialogFilter* filters, int n)
{
    // A NULL array is accepted; n must be the count returned with it.
    if (!filters)
        return;
    for (int i = 0; i < n; i++) {
        g_free(filters[i].name);
        g_strfreev(filters[i].patterns);
    }
    g_free(filters);
}

int kv_file_dialog_does_file_name_match_patterns(const char* name, const char* const* patterns)
{
    // Only the last path part is tested. Example: Photo.JPG against *.jpg has length 9 and suffix
    // .jpg of length 4, so .JPG from offset 5 is compared with .jpg ignoring ASCII case, and it
    // matches. Characters after the leading star are compared literally; a pattern without one
    // must equal the whole name.
    const char* base = kv_fs_utils_find_entry_name_in_path(name);
    size_t length = strlen(base);
    for (const char* const* p = patterns; *p; p++) {
        const char* pattern = *p;
        if (strcmp(pattern, all_files_pattern) == 0)
            return 1;
        if (pattern[0] == '*') {
            size_t suffix_length = strlen(pattern + 1);
            if (length >= suffix_length && g_ascii_strcasecmp(base + length - suffix_length, pattern + 1) == 0)
                return 1;
        } else if (g_ascii_strcasecmp(base, pattern) == 0) {
            return 1;
        }
    }
    return 0;
}

char* kv_file_dialog_create_remembered_folder_key(const KvFileType* types, int count)
{
    GString* key = g_string_new(nullptr);
    // Order matters: JPEG then PNG gives JPEG#PNG, a different key from PNG#JPEG; no types give
    // the empty key.
    for (int i = 0; i < count; i++) {
        if (i > 0)
            g_string_append_c(key, '#');
        g_string_append(key, kv_file_type_get_name(types[i]));
    }
    return g_string_free(key, FALSE);
}

const char* kv_file_dialog_get_remembered_folder_path(const KvFileType* types, int count)
{
    kv::GStr key(kv_file_dialog_create_remembered_folder_key(types, count));
    return remembered_folder_for_key(key.get());
}

char* kv_file_dialog_create_proposed_file_name(const char* proposed_name, KvFileType file_type)
{
    if (proposed_name)
        return g_strdup(proposed_name);
    return g_strconcat("untitled", kv_file_type_get_default_file_name_extension_with_period(file_type), nullptr);
}

char* kv_file_dialog_add_default_extension(const char* path, KvFileType file_type)
{
    // Any period in the last part counts, so a.tar and .profile keep their names, while report
    // gets the type's extension with its period appended.
    if (strchr(kv_fs_utils_find_entry_name_in_path(path), '.'))
        return g_strdup(path);
    return g_strconcat(path, kv_file_type_get_default_file_name_extension_with_period(file_type), nullptr);
}

char* kv_file_dialog_get_file_path_for_reading_(KvWindowStack* stack, const char* title, const char* filter_name,
                                                const KvFileType* types, int count)
{
    kv::GStrv paths = run_dialog_for_reading(stack, title, filter_name, types, count, false);
    return paths ? g_strdup(paths.get()[0]) : nullptr;
}

GList* kv_file_dialog_get_multiple_file_paths_for_reading_(KvWindowStack* stack, const char* title,
                                                           const char* filter_name, const KvFileType* types,
                                                           int count)
{
    kv::GStrv paths = run_dialog_for_reading(stack, title, filter_name, types, count, true);
    GList* list = nullptr;
    // Prepending and then reversing keeps the dialog's order without walking to the list end for
    // each path.
    for (char** path = paths.get(); path && *path; path++)
        list = g_list_prepend(list, g_strdup(*path));
    return g_list_reverse(list);
}

char* kv_file_dialog_get_file_path_for_writing(KvWindowStack* stack, const char* proposed_name,
                                               KvFileType file_type)
{
    int filter_count = 0;
    KvFileDialogFilter* filters = kv_file_dialog_create_filters(nullptr, &file_type, 1, &filter_count);
    kv::GStr key(kv_file_dialog_create_remembered_folder_key(&file_type, 1));
    kv::GStr proposed(kv_file_dialog_create_proposed_file_name(proposed_name, file_type));
    std::string folder;
    std::string name = proposed.get();
    // A proposed name holding a separator sets the folder itself, and the remembered folder is not
    // used then.
    if (strchr(proposed.get(), KV_PATH_DELIMITER))
        split_path(proposed.get(), &folder, &name);
    else if (const char* remembered = remembered_folder_for_key(key.get()))
        folder = remembered;

    kv::GStr path;
    for (;;) {
        KvFileDialogTestRequest request = {};
        request.kind = KV_FILE_DIALOG_KIND_SAVE;
        request.stack = stack;
        request.title = "Save As";
        request.filters = filters;
        request.filter_count = filter_count;
        // The c_str pointers stay valid during the run because folder and name change only after
        // it returns.
        request.folder = folder.empty() ? nullptr : folder.c_str();
        request.name = name.c_str();
        kv::GStrv chosen = run_chooser(request);
        if (!chosen)
            break;
        const char* chosen_path = chosen.get()[0];
        // An existing folder keeps its path unchanged, so the error below names the folder that
        // was picked rather than one with an extension added.
        path.reset(is_existing_folder(chosen_path) ? g_strdup(chosen_path)
                                                   : kv_file_dialog_add_default_extension(chosen_path, file_type));
        // Either question opens the dialog again on the same path.
        split_path(path.get(), &folder, &name);
        // An existing folder is refused and the loop runs again; a new name, or an existing entry
        // the user agrees to overwrite, is remembered and ends the loop.
        if (is_existing_folder(path.get())) {
            kv_message_show_error_utf8_printf(
                stack, "The file name represents an existing directory. Cannot overwrite that.\n\n%s", path.get());
        } else if (!is_existing_entry(path.get()) ||
                   kv_message_ask_yes_no_question_utf8_printf(
                       stack, 0, 1, "A file with that name already exists. Really overwrite?\n\n%s", path.get())) {
            remember_folder_of(key.get(), path.get());
            break;
        }
        // Clearing the path makes a later cancel return NULL rather than a refused path.
        path.reset();
    }
    kv_file_dialog_free_filters(filters, filter_count);
    return path.release();
}

char* kv_file_dialog_get_printout_file_path(KvWindowStack* stack, const char* object_id, KvFileType file_type)
{
    kv::GStr name(kv_object_file_create_ntfs_safe_file_name(object_id, file_type));
    return kv_file_dialog_get_file_path_for_writing(stack, name.get(), file_type);
}

char* kv_file_dialog_get_folder_path(KvWindowStack* stack, const char* text)
{
    // Folder dialogs use no filters and neither read nor update the remembered folders.
    KvFileDialogTestRequest request = {};
    request.kind = KV_FILE_DIALOG_KIND_FOLDER;
    request.stack = stack;
    request.title = text ? text : "Select Folder";
    kv::GStrv paths = run_chooser(request);
    if (!paths)
        return nullptr;
    return kv_fs_utils_strip_ending_path_delimiters(g_strdup(paths.get()[0]));
}

void kv_file_dialog_clean_up(void)
{
    // Resetting the pointer lets the next remember start a fresh table.
    if (remembered_folder_paths) {
        g_hash_table_destroy(remembered_folder_paths);
        remembered_folder_paths = nullptr;
    }
}
