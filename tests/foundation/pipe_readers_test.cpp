// Every reader of a file named by its path refuses a named pipe at once with
// its usual message, instead of waiting for a writer that never comes.

#include "foundation/csv.h"
#include "foundation/error.h"
#include "foundation/file_content.h"
#include "foundation/guards.h"
#include "foundation/md5.h"
#include "foundation/package.h"
#include "foundation/platform.h"
#include "foundation/settings.h"
#include "foundation/stream.h"
#include "foundation/tiff.h"
#include "foundation/xml.h"
#include "foundation/zip.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using kvtest::errno_message;

// The chain after a failure, or what the reader gave.
std::string chain_or(bool ok, const std::string& otherwise)
{
    // Returns the full error chain on failure so each case can compare exact text. On success it
    // returns the marker "<READ>", which matches no expected message, so a reader that reads the
    // pipe fails the check.
    return ok ? otherwise : std::string(kv_error_get());
}

// One FIFO is shared by most readers. The settings and registry readers get their file path from a
// folder, so a FIFO is also put at the settings.xml and registry.ini paths they reach.
TEST(PipeReaders, EachReaderRefusesANamedPipeAtOnce)
{
    kvtest::TempDir dir;
    const std::string pipe = dir.file("pipe");
    // No process ever opens this FIFO for writing. Each case runs in a child process, so a reader
    // that blocks on it stays away from the test process.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // A regular file with content, compared against the pipe in the "same content" case.
    kvtest::write_file(dir.file("regular"), "abc");
    ASSERT_EQ(mkdir(dir.file("settings").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(dir.file("settings/settings.xml").c_str(), 0600), 0);
    // The registry reader looks in this folder under the user config directory. It is wiped and
    // recreated so its registry.ini can be a FIFO, and removed again after the cases.
    const std::string registry_folder = std::string(g_get_user_config_dir()) + "/kavelstrom";
    std::filesystem::remove_all(registry_folder);
    std::filesystem::create_directories(registry_folder);
    ASSERT_EQ(mkfifo((registry_folder + "/registry.ini").c_str(), 0600), 0);

    // The shared refusal is reported with EINVAL. Several readers return it bare, and others wrap
    // it in their own prefix, as the expected chains below show.
    const std::string refused = errno_message("Cannot open file.", EINVAL);
    struct Case {
        const char* reader;
        std::function<std::string()> read;
        std::string expected;
    };
    // Each case gives the exact error chain expected from a fresh error state.
    const Case cases[] = {
        {"XML", [&] { return chain_or(kv::XmlDocPtr(kv_xml_parse_file(pipe.c_str())) != nullptr, "<READ>"); },
         refused},
        {"stream copy",
         [&] {
             guint8* data = nullptr;
             gsize length = 0;
             const int ok = kv_stream_copy_from_file_path_to_memory(pipe.c_str(), &data, &length);
             // The buffer is freed whether or not the copy succeeded; g_free ignores null.
             g_free(data);
             return chain_or(ok, "<READ>");
         },
         "Opening input file failed.\n\n" + refused},
        {"MD5",
         [&] {
             // Sixteen bytes hold an MD5 digest.
             guint8 digest[16];
             return chain_or(kv_util_get_file_md5sum(pipe.c_str(), digest), "<READ>");
         },
         refused},
        {"same content",
         [&] {
             // Comparing a regular file with the pipe, and the pipe with itself, must both answer
             // 0 and leave the error text empty. That gives exactly "00|".
             const int one = kv_util_test_if_files_are_identical(dir.file("regular").c_str(), pipe.c_str());
             const int both = kv_util_test_if_files_are_identical(pipe.c_str(), pipe.c_str());
             return std::to_string(one) + std::to_string(both) + "|" + kv_error_get();
         },
         "00|"},
        {"CSV",
         [&] {
             KvCsvTable* table = kv_csv_parse_file(pipe.c_str());
             // Only the pointer value is tested after the table is destroyed. Destroying it first
             // leaves nothing allocated whichever way the parse went.
             kv_csv_table_destroy(table);
             return chain_or(table != nullptr, "<READ>");
         },
         "Cannot read file.\n\nOpening input file failed.\n\n" + refused},
        {"TIFF",
         [&] {
             gint32 width = 0;
             gint32 height = 0;
             // The TIFF reader replaces the open failure with its own single message, so no errno
             // text appears in its chain.
             kv::GPtr<guint32> pixels(kv_tiff_decompress_from_file(pipe.c_str(), &width, &height));
             return chain_or(pixels != nullptr, "<READ>");
         },
         "File could not be opened or is not a TIFF file."},
        {"zip",
         [&] { return chain_or(kv::ZipPtr(kv_zip_open_archive_for_reading(pipe.c_str())) != nullptr, "<READ>"); },
         "Could not open file.\n\n" + refused},
        {"package",
         [&] {
             return chain_or(kv::ZipPtr(kv_package_open_zip_archive_for_reading(pipe.c_str(), nullptr)) != nullptr,
                             "<READ>");
         },
         refused},
        {"settings",
         [&] {
             // The settings object is given the folder; loading reaches the FIFO at
             // settings/settings.xml inside it.
             kv::SettingsPtr settings(kv_settings_new(dir.file("settings").c_str()));
             return chain_or(kv_settings_load(settings.get(), KV_SETTINGS_ALL), "<READ>");
         },
         refused},
        {"registry",
         [&] {
             char* text = nullptr;
             const int ok = kv_platform_read_string_from_registry(&text, "Software\\Kavelstrom", "A");
             g_free(text);
             return chain_or(ok, "<READ>");
         },
         errno_message("Error opening key in the Windows registry.", EINVAL)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        // The error state is cleared inside the child, so the chain it returns holds only what
        // this reader set. The returned string becomes run.result.
        const kvtest::ChildRun run = kvtest::run_in_child([&] {
            kv_error_clear();
            return c.read();
        }, 5);
        EXPECT_EQ(run.result, c.expected);
    }
    // The real config folder was changed for the test, so it is removed again.
    std::filesystem::remove_all(registry_folder);
}

}  // namespace
