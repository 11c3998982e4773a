/*
 * Checks that the platform call for opening a file with its default program starts the program
 * registered for the file's type. The test installs a desktop entry and a mimeapps.list under
 * GLib's user data and config directories, which make a shell script the handler for text/plain.
 * The script writes the path it receives to a marker file. eventually_exists then waits for that
 * marker.
 */
#include "foundation/error.h"
#include "foundation/platform.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace {

// Polls for what the opened program writes.
bool eventually_exists(const std::string& path)
{
    // The loop tries up to 1000 times, 10 ms apart, so it waits about ten seconds before giving
    // up.
    for (int i = 0; i < 1000; i++) {
        if (kvtest::file_exists(path))
            return true;
        g_usleep(10000);
    }
    return false;
}

TEST(DefaultApp, OpensTheFileWithTheProgramOfItsType)
{
    // A desktop entry of our own becomes the default program for plain text.
    kvtest::TempDir dir;
    std::string marker = dir.file("opened");
    std::string script = dir.file("opener.sh");
    // The script writes to a .tmp file and then renames it with mv, so the marker appears only
    // when it is complete and the poll never reads a partial path.
    kvtest::write_file(script, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + marker + ".tmp\"\nmv \"" + marker +
                                   ".tmp\" \"" + marker + "\"\n");
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);

    std::string applications = std::string(g_get_user_data_dir()) + "/applications";
    ASSERT_EQ(g_mkdir_with_parents(applications.c_str(), 0700), 0);
    kvtest::write_file(applications + "/kvtest-opener.desktop",
                       "[Desktop Entry]\nType=Application\nName=Opener\nExec=" + script +
                           " %f\nMimeType=text/plain;\n");
    ASSERT_EQ(g_mkdir_with_parents(g_get_user_config_dir(), 0700), 0);
    kvtest::write_file(std::string(g_get_user_config_dir()) + "/mimeapps.list",
                       "[Default Applications]\ntext/plain=kvtest-opener.desktop\n");

    // The space, the non-ASCII character and the '#' check that the path reaches the program
    // unaltered.
    std::string document = dir.file("report caf\xc3\xa9 #1.txt");
    kvtest::write_file(document, "plain text\n");
    ASSERT_EQ(kv_platform_open_file_with_default_app(document.c_str()), 1) << kv_error_get();
    ASSERT_TRUE(eventually_exists(marker));
    EXPECT_EQ(kvtest::read_file(marker), document);
}

TEST(DefaultApp, AMissingFileFails)
{
    kv_error_clear();
    kvtest::TempDir dir;
    EXPECT_EQ(kv_platform_open_file_with_default_app(dir.file("missing.pdf").c_str()), 0);
    // A missing file makes the call return 0 and leaves a message that GLib produced.
    EXPECT_EQ(std::string(kv_error_get()).rfind("GError ", 0), 0u) << kv_error_get();
    kv_error_clear();
}

}  // namespace
