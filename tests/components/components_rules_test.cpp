/*
 * Checks the rules for component files in a workspace folder: naming a new file of a type, turning
 * typed text into a free path, listing a type's files, accepting an added file and making the
 * workspace folder. Failures leave a shared message read with kv_error_get, so each check that
 * expects one clears it first. Disk tests work in a kvtest::TempDir, with self-pointing symlinks
 * standing for files whose status cannot be read, and ui_text serves as the callback naming the
 * component that holds a file.
 */
#include "components/components_rules.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <errno.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using kvtest::take;

// The UI text of a test component: what follows "T:" in the file.
char* ui_text(const char* path, void*)
{
    // Reads the whole file; an unreadable file or one without the "T:" prefix gives null. For the
    // content "T:Basic 3" the result is a newly allocated "Basic 3".
    gchar* bytes = nullptr;
    if (!g_file_get_contents(path, &bytes, nullptr, nullptr))
        return nullptr;
    // Takes over the buffer so it is released on every return below.
    kv::GStr owned(bytes);
    if (!g_str_has_prefix(bytes, "T:"))
        return nullptr;
    return g_strdup(bytes + 2);
}

std::vector<std::string> listed(const std::string& folder, KvFileType type)
{
    std::vector<std::string> names;
    // The loop dereferences the array at once, so it relies on the listing giving an empty array,
    // not null, when nothing matches, as with the missing folder below.
    kv::GStrv list(kv_components_list_file_names(folder.c_str(), type));
    for (char** name = list.get(); *name; name++)
        names.emplace_back(*name);
    return names;
}

// A name passes with at least one character before the extension, which matches in any case, and a
// stem of lowercase letters, digits and underscores. Otherwise the message quotes the refused
// character, a whole multi-byte character rather than one byte, or gives the extension rule when
// the suffix is absent.
TEST(ComponentsRules, NewNameRule)
{
    struct Case {
        const char* name;
        const char* message;  // nullptr when accepted
    };
    const Case cases[] = {
        {".template", "The file name must contain at least one character and then end with \".template\""},
        {"", "The file name must contain at least one character and then end with \".template\""},
        {"plan.layout", "The file name must contain at least one character and then end with \".template\""},
        {"template", "The file name must contain at least one character and then end with \".template\""},
        {"A.template", "The character \"A\" is not permitted."},
        {"a-b.template", "The character \"-\" is not permitted."},
        {"a b.template", "The character \" \" is not permitted."},
        {"r\xC3\xA4.template", "The character \"\xC3\xA4\" is not permitted."},
        {"x.y.template", "The character \".\" is not permitted."},
        {"plan_2.TEMPLATE", nullptr},
        {"a.Template", nullptr},
        {"_0.template", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared so a message left by an earlier case cannot satisfy the comparison below.
        kv_error_clear();
        int ok = kv_components_check_new_file_name(c.name, KV_FILE_TYPE_TEMPLATE);
        EXPECT_EQ(ok, c.message == nullptr) << c.name;
        if (c.message) {
            EXPECT_STREQ(kv_error_get(), c.message) << c.name;
        }
    }
    EXPECT_TRUE(kv_components_check_new_file_name("ok.ttf", KV_FILE_TYPE_TRUETYPE));
}

// Spaces, tabs and newlines around the text are trimmed and the name keeps its case. A taken name
// is named by the callback's text when it gives some; with no callback, or a null result as for
// broken.template, the generic message is used. Name rules run after trimming, so " A.template"
// fails on "A".
TEST(ComponentsRules, NewFilePathIsTrimmedAndMustBeFree)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("basic.template"), "T:Basic 3");
    kvtest::write_file(dir.file("broken.template"), "junk");
    // The link points to itself, so looking up its status fails.
    ASSERT_EQ(symlink("loop.template", dir.file("loop.template").c_str()), 0);

    EXPECT_EQ(take(kv_components_create_new_file_path(dir.path().c_str(), KV_FILE_TYPE_TEMPLATE, " x.template ",
                                                      ui_text, nullptr)),
              dir.file("x.template"));
    EXPECT_EQ(take(kv_components_create_new_file_path(dir.path().c_str(), KV_FILE_TYPE_TEMPLATE,
                                                      "\tplan_2.TEMPLATE\n", ui_text, nullptr)),
              dir.file("plan_2.TEMPLATE"));

    struct Case {
        const char* text;
        KvComponentsTextCallback callback;
        const char* message;
    };
    const Case cases[] = {
        {"basic.template", ui_text, "That file name is already taken for \"Basic 3\""},
        {"basic.template", nullptr, "That file name is already taken."},
        {"broken.template", ui_text, "That file name is already taken."},
        // A file whose status cannot be read counts as taken.
        {"loop.template", ui_text, "That file name is already taken."},
        {" A.template", ui_text, "The character \"A\" is not permitted."},
    };
    for (const Case& c : cases) {
        kv_error_clear();
        // Each case expects no path, which take gives as "<NULL>".
        EXPECT_EQ(take(kv_components_create_new_file_path(dir.path().c_str(), KV_FILE_TYPE_TEMPLATE, c.text,
                                                          c.callback, nullptr)),
                  "<NULL>")
            << c.text;
        EXPECT_STREQ(kv_error_get(), c.message) << c.text;
    }
}

// Only regular files ending in ".template" in any case are listed: a directory with that suffix,
// another extension and a bare "template" are left out. The vector comparison also fixes the
// order, uppercase "B" before lowercase "b".
TEST(ComponentsRules, ListsRegularFilesByExtensionInAnyCase)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("Basic.TEMPLATE"), "T:Basic");
    kvtest::write_file(dir.file("b.template"), "T:B");
    kvtest::write_file(dir.file("notes.txt"), "T:Notes");
    kvtest::write_file(dir.file("template"), "T:Bare");
    ASSERT_EQ(g_mkdir(dir.file("x.template").c_str(), 0700), 0);
    EXPECT_EQ(listed(dir.path(), KV_FILE_TYPE_TEMPLATE), (std::vector<std::string>{"Basic.TEMPLATE", "b.template"}));
    EXPECT_EQ(listed(dir.path(), KV_FILE_TYPE_CODESET), std::vector<std::string>{});
    EXPECT_EQ(listed(dir.file("missing"), KV_FILE_TYPE_TEMPLATE), std::vector<std::string>{});
}

// Unlike new names, added files need only the extension, in any case, ending the final path
// component: "A-B.Template" passes, while ".template" in a directory name does not count.
TEST(ComponentsRules, AddedFileMustEndWithTheExtension)
{
    struct Case {
        const char* path;
        KvFileType type;
        const char* message;
    };
    const Case cases[] = {
        {"/home/u/notes.txt", KV_FILE_TYPE_TEMPLATE, "The file name must end with \".template\"."},
        {"/home/u/font.otf", KV_FILE_TYPE_TRUETYPE, "The file name must end with \".ttf\"."},
        {"/home/u.template/x", KV_FILE_TYPE_TEMPLATE, "The file name must end with \".template\"."},
        {"/home/u/A-B.Template", KV_FILE_TYPE_TEMPLATE, nullptr},
        {"FONT.TTF", KV_FILE_TYPE_TRUETYPE, nullptr},
    };
    for (const Case& c : cases) {
        kv_error_clear();
        EXPECT_EQ(kv_components_check_added_file_name(c.path, c.type), c.message == nullptr) << c.path;
        if (c.message) {
            EXPECT_STREQ(kv_error_get(), c.message) << c.path;
        }
    }
}

TEST(ComponentsRules, EnsureFolder)
{
    kvtest::TempDir dir;
    // The second argument names the folder in messages; calling again on the folder that now
    // exists also succeeds.
    EXPECT_TRUE(kv_components_ensure_folder(dir.file("templates").c_str(), "templates"));
    EXPECT_TRUE(g_file_test(dir.file("templates").c_str(), G_FILE_TEST_IS_DIR));
    EXPECT_TRUE(kv_components_ensure_folder(dir.file("templates").c_str(), "templates"));

    kvtest::write_file(dir.file("fonts"), "a file");
    kv_error_clear();
    EXPECT_FALSE(kv_components_ensure_folder(dir.file("fonts").c_str(), "fonts"));
    EXPECT_STREQ(kv_error_get(), "The workspace folder for fonts does not exist and could not be created.");

    // Only one level is made.
    kv_error_clear();
    EXPECT_FALSE(kv_components_ensure_folder(dir.file("a/layouts").c_str(), "layouts"));
    EXPECT_STREQ(kv_error_get(), "The workspace folder for layouts does not exist and could not be created.");

    // The self-pointing link fails the status lookup with ELOOP, which gives the access message, a
    // blank line and the errno description.
    ASSERT_EQ(symlink("codesets", dir.file("codesets").c_str()), 0);
    kv_error_clear();
    EXPECT_FALSE(kv_components_ensure_folder(dir.file("codesets").c_str(), "codesets"));
    EXPECT_EQ(std::string(kv_error_get()),
              "The workspace folder for codesets cannot be accessed.\n\n" +
                  kvtest::errno_message("Cannot get file status.", ELOOP));
}

}  // namespace
