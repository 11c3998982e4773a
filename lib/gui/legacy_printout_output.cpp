/*
 * Sends a generated legacy printout through a headless office suite, either to a printer or
 * converted to a PDF, OpenDocument or Word file. A session holds the path of the office executable
 * and a private profile folder under the user cache folder; it is started once, passed to each
 * output call and ended to delete the profile. Each output call builds the office command line
 * from the session and runs it under the window stack, with a timeout that grows with the view
 * count. File output converts into a private temporary folder, then copies the result atomically
 * to the chosen path. One exe path override applies to the whole process.
 */
#include "gui/legacy_printout_output.h"

#include "foundation/convert.h"
#include "foundation/error.h"
#include "foundation/folder_tree.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "gui/window_stack.h"

#include <errno.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <string.h>

#include <optional>
#include <string>
#include <vector>

// The display name appears in messages, the convert_to string follows --convert-to, and the
// extension names the converted file.
const KvLegacyPrintoutOutput kv_legacy_printout_output_pdf = {"PDF", "ConvertFromWriterToPDF", KV_FILE_TYPE_PDF,
                                                              "pdf:writer_pdf_Export", "pdf"};
const KvLegacyPrintoutOutput kv_legacy_printout_output_opendocument = {
    "OpenDocument", "SaveAsOpenDocument", KV_FILE_TYPE_OPENDOCUMENT_TEXT, "odt:writer8", "odt"};
const KvLegacyPrintoutOutput kv_legacy_printout_output_msword = {"MS Word", "ConvertFromWriterToMSWord",
                                                                 KV_FILE_TYPE_MSWORD, "doc:MS Word 97", "doc"};

namespace {

// The office suite gets this long, and as long again per view, before the
// busy window offers Abort.
int wait_seconds(int view_count)
{
    // For example, 3 views give 20 + 3 * 20 = 80 seconds.
    return 20 + 20 * view_count;
}

// The office suite's arguments before the job's own.
std::vector<std::string> session_argv(const KvLegacyPrintoutOpenofficeSession* session)
{
    // The profile folder goes to the office suite as a file URI; if the conversion fails, nothing
    // follows "=".
    kv::GStr uri(g_filename_to_uri(session->profile_path, nullptr, nullptr));
    return {session->exe_path,
            std::string("-env:UserInstallation=") + (uri ? uri.get() : ""),
            "--headless",
            "--invisible",
            "--norestore",
            "--nolockcheck",
            "--nodefault",
            "--nologo"};
}

// Builds a NULL-terminated argv of pointers into arguments, which therefore must outlive the call,
// and passes the platform call's result through.
int run(KvWindowStack* stack, const std::vector<std::string>& arguments, int view_count)
{
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    return kv_platform_run_argv_and_wait(argv.data(), wait_seconds(view_count), stack);
}

bool is_executable(const char* path)
{
    return g_file_test(path, G_FILE_TEST_IS_REGULAR) && g_file_test(path, G_FILE_TEST_IS_EXECUTABLE);
}

// Copies the converted file into place atomically; the target was deleted
// before the conversion.
bool move_into_place(const char* converted, const char* output_path)
{
    // The input is closed by FilePtr on every path. On a write or read failure the atomic file is
    // discarded, so the output path never gets a partial file.
    kv::FilePtr in(kv_fs_utils_open_file(converted, "rb"));
    if (!in)
        return false;
    KvAtomicFile* out = kv_fs_utils_atomic_file_open(output_path, 0644);
    if (!out)
        return false;
    char buffer[65536];
    size_t count;
    bool ok = true;
    while ((count = fread(buffer, 1, sizeof buffer, in.get())) > 0) {
        if (fwrite(buffer, 1, count, out->file) != count) {
            ok = false;
            break;
        }
    }
    // fread returning 0 alone cannot tell end of file from an error, so ferror decides whether the
    // copy was complete.
    if (!ok || ferror(in.get())) {
        kv_fs_utils_atomic_file_discard(out);
        return false;
    }
    return kv_fs_utils_atomic_file_commit(out);
}

bool has_suffix_ignoring_case(const char* text, const char* suffix)
{
    // The tail is compared case-insensitively in ASCII; a suffix longer than the text never
    // matches.
    const size_t length = strlen(text);
    const size_t suffix_length = strlen(suffix);
    return length >= suffix_length && g_ascii_strcasecmp(text + length - suffix_length, suffix) == 0;
}

}  // namespace

namespace {

// Unset means the default search below; set means that path only.
std::optional<std::string>& exe_path_override()
{
    static std::optional<std::string> path;
    return path;
}

}  // namespace

void kv_legacy_printout_openoffice_session_set_exe_path(const char* path)
{
    if (path)
        exe_path_override() = path;
    else
        exe_path_override().reset();
}

char* kv_legacy_printout_openoffice_session_get_exe_path(void)
{
    // While an override is set, an empty or non-executable path gives NULL with no fallback to the
    // other locations.
    if (const std::optional<std::string>& path = exe_path_override())
        return path->empty() || !is_executable(path->c_str()) ? nullptr : g_strdup(path->c_str());
    // Without an override, a bundled soffice under the install folder wins over one found on PATH;
    // NULL when neither exists.
    kv::GStr install(kv_platform_get_install_folder_path());
    if (install) {
        kv::GStr bundled(g_build_filename(install.get(), "printing", "program", "soffice", nullptr));
        if (is_executable(bundled.get()))
            return bundled.release();
    }
    return g_find_program_in_path("soffice");
}

KvLegacyPrintoutOpenofficeSession* kv_legacy_printout_openoffice_session_start(void)
{
    kv::GStr exe(kv_legacy_printout_openoffice_session_get_exe_path());
    if (!exe)
        return nullptr;
    // The parent folder is created with mode 0700, so only the user can reach the profiles under
    // it.
    kv::GStr parent(g_build_filename(g_get_user_cache_dir(), "kavelstrom", nullptr));
    if (g_mkdir_with_parents(parent.get(), 0700) != 0)
        return nullptr;
    kv::GStr profile(g_build_filename(parent.get(), "office-XXXXXX", nullptr));
    // g_mkdtemp fills in the XXXXXX of the buffer in place, so profile then holds the real folder
    // name.
    if (!g_mkdtemp(profile.get()))
        return nullptr;
    kv::GStr install(kv_platform_get_install_folder_path());
    // A shipped profile is copied into the new folder's "user" subfolder when it exists; when none
    // exists, that is not an error.
    kv::GStr shipped(install ? g_build_filename(install.get(), "printing", "user", nullptr) : nullptr);
    if (shipped && g_file_test(shipped.get(), G_FILE_TEST_IS_DIR)) {
        kv::GStr user(g_build_filename(profile.get(), "user", nullptr));
        if (!kv_folder_tree_copy(shipped.get(), user.get())) {
            // If the copy fails, the half-made profile is removed and NULL is returned with no
            // error left set.
            kv_folder_tree_delete(profile.get());
            kv_error_clear();
            return nullptr;
        }
    }
    auto* session = g_new0(KvLegacyPrintoutOpenofficeSession, 1);
    session->exe_path = exe.release();
    session->profile_path = profile.release();
    return session;
}

void kv_legacy_printout_openoffice_session_end(KvLegacyPrintoutOpenofficeSession* session)
{
    // NULL is accepted. A failed delete of the profile is ignored and its error cleared.
    if (!session)
        return;
    if (!kv_folder_tree_delete(session->profile_path))
        kv_error_clear();
    g_free(session->exe_path);
    g_free(session->profile_path);
    g_free(session);
}

int kv_legacy_printout_output_to_printer(KvWindowStack* stack, KvLegacyPrintoutOpenofficeSession* session,
                                         const char* document_path, const char* printer_name,
                                         const char* object_id, int view_count)
{
    if (!kv_platform_has_enough_disk_space_for_printing(1))
        return 0;
    // Checked again at each output because the session can outlive the executable's availability.
    if (!is_executable(session->exe_path)) {
        kv_error_set("An error occured when initialising the printing backend.");
        return 0;
    }
    kv::GStr id(kv_convert_latin1_to_utf8(object_id));
    kv_window_stack_set_busy_window_message_utf8_printf(stack, "Sending the printout for %s to the printer",
                                                         id ? id.get() : "");
    std::vector<std::string> argv = session_argv(session);
    argv.insert(argv.end(), {"--pt", printer_name, document_path});
    // The result of the run is ignored: the function returns 1 once the command has been run,
    // after clearing any error it left.
    run(stack, argv, view_count);
    kv_error_clear();
    return 1;
}

int kv_legacy_printout_output_to_file(KvWindowStack* stack, KvLegacyPrintoutOpenofficeSession* session,
                                      const char* document_path, const char* output_path,
                                      const KvLegacyPrintoutOutput* output, const char* object_id, int view_count)
{
    kv::GStr folder(g_path_get_dirname(output_path));
    if (!kv_platform_has_enough_disk_space_for_printing_in_folder(folder.get(), 1)) {
        kv_error_set_not_enough_diskspace();
        return 0;
    }
    // The converted file's name is made by dropping the last four characters, ".odt", so any other
    // temp name is refused.
    if (!has_suffix_ignoring_case(document_path, ".odt")) {
        kv_error_set("Unsupported temp file name.");
        return 0;
    }
    // Removing the target first means a stale file cannot pass the checks further down; a target
    // that still exists cannot be replaced.
    g_remove(output_path);
    if (g_file_test(output_path, G_FILE_TEST_EXISTS)) {
        kv_error_set_utf8_printf("Could not create the %s file.", output->display_name);
        return 0;
    }
    kv::GStr id(kv_convert_latin1_to_utf8(object_id));
    kv_window_stack_set_busy_window_message_utf8_printf(stack, "Converting the printout for %s to %s format",
                                                         id ? id.get() : "", output->display_name);
    // The office suite writes into a folder of our own, named after the
    // document; the result then goes to the chosen path in one step.
    kv::GStr temp(kv_platform_get_temp_files_folder_path());
    kv::GStr outdir(temp ? g_build_filename(temp.get(), "convert-XXXXXX", nullptr) : nullptr);
    if (!outdir || !g_mkdtemp(outdir.get())) {
        kv_error_set_utf8_printf("Something went wrong when creating the %s file.", output->display_name);
        return 0;
    }
    std::vector<std::string> argv = session_argv(session);
    argv.insert(argv.end(), {"--convert-to", output->convert_to, "--outdir", outdir.get(), document_path});
    run(stack, argv, view_count);
    kv::GStr base(g_path_get_basename(document_path));
    // For example "print.odt" with the extension "pdf" gives "print.pdf", the name looked for in
    // outdir.
    std::string name(base.get(), strlen(base.get()) - 4);
    name += std::string(".") + output->extension;
    kv::GStr converted(g_build_filename(outdir.get(), name.c_str(), nullptr));
    const bool moved = g_file_test(converted.get(), G_FILE_TEST_IS_REGULAR) &&
                       move_into_place(converted.get(), output_path);
    // The temporary folder is deleted whatever happened, and errors from the conversion or the
    // cleanup are cleared, so the message set below is the only one left.
    kv_folder_tree_delete(outdir.get());
    kv_error_clear();

    // Reopening the target confirms it exists; an empty file also counts as a failure.
    kv::FilePtr result(moved ? kv_fs_utils_open_file(output_path, "rb") : nullptr);
    if (!result) {
        kv_error_set_utf8_printf("Something went wrong when creating the %s file.", output->display_name);
        return 0;
    }
    if (fgetc(result.get()) == EOF) {
        kv_error_set_utf8_printf("Something went wrong when writing the %s file.", output->display_name);
        return 0;
    }
    return 1;
}
