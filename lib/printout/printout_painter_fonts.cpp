/*
 * Finds the font files a command document may load and hands back a new path to each. A bundled
 * font is looked up by file name in kv_printout_bundled_fonts and searched for in the override
 * folder, or else in the install folder's "fonts" subfolder. Its contents must then match the
 * table's MD5 digest before the path is returned. A workspace font is taken from the caller's
 * folder, with no digest check. The override is process-wide state, set by
 * kv_printout_painter_set_bundled_fonts_folder and read again on every lookup.
 */
#include "printout/printout_painter_fonts.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/md5.h"
#include "foundation/platform.h"
#include "printout/printout_bundled_fonts.h"

#include <string.h>

#include <string>

namespace {

// An owned copy, or null when the install folder should be used; it is replaced only by
// kv_printout_painter_set_bundled_fonts_folder.
char* bundled_fonts_folder_override = nullptr;

std::string bundled_fonts_folder()
{
    if (bundled_fonts_folder_override)
        return bundled_fonts_folder_override;
    kv::GStr install_folder(kv_platform_get_install_folder_path());
    // Without an install folder the result is an empty string, which the caller reports as
    // "Couldn't find bundled fonts."
    if (!install_folder)
        return {};
    kv::GStr folder(kv_fs_utils_create_path_in_folder(install_folder.get(), "fonts"));
    return folder.get();
}

const KvPrintoutBundledFont* find_bundled_font(const char* file_name)
{
    // The search is linear and compares names exactly, so case matters; the first match wins and
    // any later entry with the same name is never reached.
    for (const KvPrintoutBundledFont& font : kv_printout_bundled_fonts) {
        if (strcmp(font.file_name, file_name) == 0)
            return &font;
    }
    return nullptr;
}

}  // namespace

char* kv_printout_painter_find_font_file(KvPrintoutFontSource source, const char* file_name,
                                         const char* workspace_fonts_folder)
{
    const KvPrintoutBundledFont* bundled = nullptr;
    std::string folder;
    if (source == KvPrintoutFontSource::bundled) {
        bundled = find_bundled_font(file_name);
        if (!bundled) {
            kv_error_set_utf8_printf("No such bundled font file:\n\n%s", file_name);
            return nullptr;
        }
        folder = bundled_fonts_folder();
        if (folder.empty()) {
            // This is appended rather than set, so a cause already in the error chain stays in
            // front of it.
            kv_error_append("Couldn't find bundled fonts.");
            return nullptr;
        }
    } else {
        // Only a file of the workspace's fonts folder itself.
        if (!kv_fs_utils_is_bare_file_name(file_name) || !workspace_fonts_folder) {
            kv_error_set_utf8_printf("Missing font file:\n\n%s", file_name);
            return nullptr;
        }
        folder = workspace_fonts_folder;
    }
    kv::GStr path(kv_fs_utils_create_path_in_folder(folder.c_str(), file_name));
    // A directory or a missing path fails here with the full path in the message, for bundled and
    // workspace fonts alike.
    if (!g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) {
        kv_error_set_utf8_printf("Missing font file:\n\n%s", path.get());
        return nullptr;
    }
    if (bundled) {
        // MD5 digests are 16 bytes.
        guint8 digest[16];
        if (!kv_util_get_file_md5sum(path.get(), digest)) {
            // A read failure appends to the chain and so keeps its cause, while the digest
            // mismatch below sets a new chain.
            kv_error_append_utf8_printf("Error when verifying integrity of font file:\n\n%s", path.get());
            return nullptr;
        }
        if (!kv_util_verify_md5sum(digest, bundled->md5)) {
            kv_error_set_utf8_printf("Font file is corrupt:\n\n%s", path.get());
            return nullptr;
        }
    }
    // Ownership of the path string passes to the caller.
    return path.release();
}

void kv_printout_painter_set_bundled_fonts_folder(const char* folder)
{
    // The previous copy is freed first, so repeated calls don't leak; g_strdup(NULL) gives NULL,
    // which sends lookups back to the install folder.
    g_free(bundled_fonts_folder_override);
    bundled_fonts_folder_override = g_strdup(folder);
}
