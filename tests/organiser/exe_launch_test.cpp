// Starting the suite's programs: stub programs in a test install folder
// write the arguments they were given into a file beside them.

#include "organiser/exe_launch.h"

#include "foundation/error.h"
#include "support/test_support.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// Writes the arguments NUL-terminated, complete or not at all.
constexpr char stub_script[] =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.part\"\n"
    "mv \"$0.part\" \"$0.argv\"\n";

// Each test points the launcher's install folder at its own temporary folder and resets it to null
// afterwards, so the stubs written there are the programs being started.
class ExeLaunch : public testing::Test {
protected:
    void SetUp() override { kv_exe_set_install_folder_path(dir.path().c_str()); }
    void TearDown() override { kv_exe_set_install_folder_path(nullptr); }

    // Writes the shell stub under the program's file name. Mode 0755 gives it the execute bit it
    // needs to be started.
    void add_stub(const char* file_name)
    {
        std::string path = dir.file(file_name);
        kvtest::write_file(path, stub_script);
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    }

    // The arguments the stub received, waiting for it to finish.
    Args received(const char* file_name)
    {
        // Polls every 10 ms for up to 20 s. The stub renames a finished .part file into place, so
        // once the .argv file exists it holds every argument.
        std::string path = dir.file(file_name) + ".argv";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!kvtest::file_exists(path)) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << file_name << " did not run";
                return {};
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string bytes = kvtest::read_file(path);
        // The file is removed after reading, so a later launch of the same stub is waited for
        // afresh.
        remove(path.c_str());
        Args args;
        // Splits at each NUL, and each argument ends with one: "a\0b\0" gives {"a", "b"}, and an
        // empty file gives no arguments.
        for (size_t start = 0; start < bytes.size();) {
            size_t end = bytes.find('\0', start);
            args.push_back(bytes.substr(start, end - start));
            start = end + 1;
        }
        return args;
    }

    kvtest::TempDir dir;
};

TEST_F(ExeLaunch, ArgumentVectorIsThePathThenTheArguments)
{
    const char* arguments[] = {"-e", "/w/a\"b c.kavelstrom", nullptr};
    // The display name becomes the file name in lower case with hyphens for blanks, joined to the
    // install folder. "Kavelstrom Remark Codesets Manager" becomes
    // "/opt/kv/kavelstrom-remark-codesets-manager". The arguments follow exactly as given, quote
    // included.
    char** argv = organiser_build_launch_argv("/opt/kv", "Kavelstrom Remark Codesets Manager", arguments);
    ASSERT_NE(argv, nullptr);
    EXPECT_EQ(g_strv_length(argv), 3u);
    EXPECT_STREQ(argv[0], "/opt/kv/kavelstrom-remark-codesets-manager");
    EXPECT_STREQ(argv[1], "-e");
    EXPECT_STREQ(argv[2], "/w/a\"b c.kavelstrom");
    g_strfreev(argv);

    // A null argument list gives a vector with only the program path.
    argv = organiser_build_launch_argv("/opt/kv", "Kavelstrom Editor", nullptr);
    EXPECT_EQ(g_strv_length(argv), 1u);
    EXPECT_STREQ(argv[0], "/opt/kv/kavelstrom-editor");
    g_strfreev(argv);
}

TEST_F(ExeLaunch, EditorModes)
{
    add_stub("kavelstrom-editor");
    const std::string quoted = "/w/a\"b.kavelstrom";
    // The Editor modes are -e to open, -n for a new file and -p to peek. Paths holding a quote, an
    // apostrophe, $(...), backticks or a backslash arrive byte for byte as given.
    ASSERT_EQ(kv_exe_open_object_file(quoted.c_str()), 1) << kv_error_get();
    EXPECT_EQ(received("kavelstrom-editor"), (Args{"-e", quoted}));
    ASSERT_EQ(kv_exe_create_new_object_file(), 1) << kv_error_get();
    EXPECT_EQ(received("kavelstrom-editor"), (Args{"-n"}));
    const std::string odd = "/w/it's $(x) `y` \\z.kavelstrom";
    ASSERT_EQ(kv_exe_peek_at_object_file(odd.c_str()), 1) << kv_error_get();
    EXPECT_EQ(received("kavelstrom-editor"), (Args{"-p", odd}));
}

TEST_F(ExeLaunch, ManagersGetNoArguments)
{
    struct Case {
        int (*launch)(void);
        const char* file_name;
    };
    const Case cases[] = {
        {kv_exe_launch_fonts_manager, "kavelstrom-fonts-manager"},
        {kv_exe_launch_layouts_manager, "kavelstrom-layouts-manager"},
        {kv_exe_launch_remark_codesets_manager, "kavelstrom-remark-codesets-manager"},
        {kv_exe_launch_templates_manager, "kavelstrom-templates-manager"},
        {kv_exe_launch_workspace_tool, "kavelstrom-workspace-tool"},
    };
    // Each manager stub is added just before its launch, and each launch passes no arguments at
    // all.
    for (const Case& c : cases) {
        add_stub(c.file_name);
        ASSERT_EQ(c.launch(), 1) << c.file_name << ": " << kv_error_get();
        EXPECT_EQ(received(c.file_name), Args{}) << c.file_name;
    }
}

TEST_F(ExeLaunch, MissingProgramFails)
{
    // The error is cleared first, so the non-empty error text below must come from the failed
    // launch.
    kv_error_clear();
    EXPECT_EQ(kv_exe_launch_fonts_manager(), 0);
    EXPECT_STRNE(kv_error_get(), "");
    EXPECT_EQ(kv_exe_open_object_file("/w/a.kavelstrom"), 0);
    // With no stub installed, neither launch leaves any file in the install folder.
    EXPECT_TRUE(kvtest::folder_entries(dir.path()).empty());
}

}  // namespace
