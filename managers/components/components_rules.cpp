/*
 * Decides which files the components window lists and accepts, and checks a name typed for a new
 * file before returning its path. Listing keeps regular files that carry the type's extension, and
 * the added-file and new-name checks rest on the same extension test. Failures leave their message
 * in the error chain instead of returning it. The folder check makes a missing folder once and
 * queries it again before judging it.
 */
#include "components/components_rules.h"

#include "foundation/char.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"

#include <glib.h>

#include <cstring>
#include <string>

namespace {

const char* extension_of(KvFileType file_type)
{
    return kv_file_type_get_default_file_name_extension_with_period(file_type);
}

// Only ASCII lowercase letters, digits and the underscore pass; each byte of a multi-byte UTF-8
// character fails here.
bool is_permitted(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The one character at `p` as UTF-8 text; U+FFFD for a byte that starts
// none.
std::string character_at(const char* p, const char* end)
{
    // g_utf8_get_char_validated gives (gunichar)-1 for an invalid sequence and -2 for one cut
    // short by `end`. Both become the replacement character, so the message never holds broken
    // UTF-8.
    gunichar c = g_utf8_get_char_validated(p, end - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2))
        return "\xEF\xBF\xBD";
    return std::string(p, g_utf8_next_char(p) - p);
}

}  // namespace

int kv_components_has_extension(const char* name, KvFileType file_type)
{
    return kv_utf8_has_suffix_case_insensitive_ascii(name, extension_of(file_type));
}

// Entries that fail the extension test are freed at once by `owned`; kept ones are released into
// the array. The array gets a NULL end and is handed out as a string vector. A folder that cannot
// be opened still yields a vector holding only NULL, and the keeper leaves the error chain as it
// was.
char** kv_components_list_file_names(const char* folder_path, KvFileType file_type)
{
    GPtrArray* names = g_ptr_array_new();
    kv::ErrorChainKeeper keeper;
    if (KvFolder* folder = kv_fs_utils_open_folder(folder_path)) {
        char* name = nullptr;
        // Stops when reading an entry fails or gives no name.
        while (kv_fs_utils_next_folder_entry(folder, &name) && name) {
            kv::GStr owned(name);
            if (!kv_components_has_extension(name, file_type))
                continue;
            kv::GStr path(kv_fs_utils_create_path_in_folder(folder_path, name));
            KvFileInfo info = {};
            // An entry whose info cannot be read is skipped, as is a folder or other non-regular
            // entry with a matching name.
            if (kv_fs_utils_get_info(path.get(), &info) && info.is_regular_file)
                g_ptr_array_add(names, owned.release());
        }
        kv_fs_utils_close_folder(folder);
    }
    g_ptr_array_add(names, nullptr);
    return reinterpret_cast<char**>(g_ptr_array_free(names, FALSE));
}

int kv_components_check_added_file_name(const char* path, KvFileType file_type)
{
    // Only the entry name found in the path is tested, not the folders above it.
    if (kv_components_has_extension(kv_fs_utils_find_entry_name_in_path(path), file_type))
        return 1;
    kv_error_set_utf8_printf("The file name must end with \"%s\".", extension_of(file_type));
    return 0;
}

int kv_components_ensure_folder(const char* folder_path, const char* sub_folder)
{
    KvFileInfo info = {};
    // Appends, so the reasons the failed query left stay in the chain.
    if (!kv_fs_utils_get_info(folder_path, &info)) {
        kv_error_append_utf8_printf("The workspace folder for %s cannot be accessed.", sub_folder);
        return 0;
    }
    if (!info.exists) {
        // Errors from making the folder are not kept; the message set below reports the failure.
        // The folder is queried again only after a successful make, so a failed make leaves
        // `exists` false.
        kv::ErrorChainKeeper keeper;
        if (kv_fs_utils_create_folder(folder_path))
            kv_fs_utils_get_info(folder_path, &info);
    }
    if (!info.exists || !info.is_folder) {
        kv_error_set_utf8_printf("The workspace folder for %s does not exist and could not be created.",
                                 sub_folder);
        return 0;
    }
    return 1;
}

int kv_components_check_new_file_name(const char* name, KvFileType file_type)
{
    const char* extension = extension_of(file_type);
    // Example: with a 4-byte extension, a 5-byte name ending in it passes this test, while the
    // extension alone (4 bytes) fails.
    size_t length = strlen(name);
    size_t extension_length = strlen(extension);
    if (length <= extension_length || !kv_utf8_has_suffix_case_insensitive_ascii(name, extension)) {
        kv_error_set_utf8_printf("The file name must contain at least one character and then end with \"%s\"",
                                 extension);
        return 0;
    }
    const char* stem_end = name + length - extension_length;
    // Checks byte by byte and stops at the first bad one; its whole UTF-8 character goes into the
    // message. Example: "my-font" reports "-".
    for (const char* p = name; p < stem_end; p++) {
        if (!is_permitted(*p)) {
            kv_error_set_utf8_printf("The character \"%s\" is not permitted.",
                                     character_at(p, name + length).c_str());
            return 0;
        }
    }
    return 1;
}

char* kv_components_create_new_file_path(const char* folder_path, KvFileType file_type, const char* text,
                                         KvComponentsTextCallback text_callback, void* user_data)
{
    // Leading and trailing whitespace is dropped before the check.
    kv::GStr name(g_strstrip(g_strdup(text)));
    if (!kv_components_check_new_file_name(name.get(), file_type))
        return nullptr;
    kv::GStr path(kv_fs_utils_create_path_in_folder(folder_path, name.get()));
    KvFileInfo info = {};
    bool readable = false;
    {
        kv::ErrorChainKeeper keeper;
        readable = kv_fs_utils_get_info(path.get(), &info);
    }
    if (readable && !info.exists)
        return path.release();
    kv::GStr ui_text(text_callback ? text_callback(path.get(), user_data) : nullptr);
    if (ui_text)
        kv_error_set_utf8_printf("That file name is already taken for \"%s\"", ui_text.get());
    else
        kv_error_set("That file name is already taken.");
    return nullptr;
}
