/*
 * Checks the file utilities: MD5 digests of files and how they compare with hex text,
 * byte-for-byte file comparison, stream length, checked formatted writes, whether a path lies in a
 * folder on disk, and running pending main-loop sources. The tests that use files share a fixture.
 * Its temporary folder holds their inputs, and it clears the process-wide error chain before and
 * after each test so one test's error text never leaks into another's checks. Failing calls return
 * 0 or -1 and leave a message in that chain. The tests compare that message in full or by its
 * prefix.
 */
#include "foundation/error.h"
#include "foundation/checked_write.h"
#include "foundation/file_content.h"
#include "foundation/main_loop.h"
#include "foundation/md5.h"
#include "foundation/platform.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

class FileUtil : public testing::Test {
protected:
    void SetUp() override { kv_error_clear(); }
    void TearDown() override { kv_error_clear(); }

    // Writes the content to a file, digests it through the library and spells the 16 bytes as 32
    // lowercase hex digits, two per byte, so the result compares directly with the known digest
    // texts.
    std::string md5_text(const std::string& content)
    {
        std::string path = dir.file("md5-input");
        kvtest::write_file(path, content);
        guint8 digest[16];
        EXPECT_EQ(kv_util_get_file_md5sum(path.c_str(), digest), 1) << kv_error_get();
        std::string text;
        for (guint8 byte : digest) {
            char hex[3];
            // The buffer has room for two hex digits and the terminating zero, so each byte adds
            // exactly two characters.
            g_snprintf(hex, sizeof hex, "%02x", byte);
            text += hex;
        }
        return text;
    }

    kvtest::TempDir dir;
};

TEST_F(FileUtil, Md5OfKnownTexts)
{
    // RFC 1321's test suite, and a file of many read blocks.
    EXPECT_EQ(md5_text(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_text("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5_text("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
    EXPECT_EQ(md5_text(std::string(1000000, 'a')), "7707d6ae4e027c70eea2a935c2296f21");
}

TEST_F(FileUtil, Md5OfAMissingFileFails)
{
    guint8 digest[16];
    EXPECT_EQ(kv_util_get_file_md5sum(dir.file("missing").c_str(), digest), 0);
    // Calling rfind at position 0 tests for a prefix: only the fixed start is checked, because the
    // errno text after "Error " depends on the system.
    EXPECT_EQ(std::string(kv_error_get()).rfind("Cannot open file.\n\nError ", 0), 0u);
    EXPECT_EQ(kv_util_get_file_md5sum(dir.path().c_str(), digest), 0);
    // A folder is refused at open with EISDIR, and here the full message is compared, errno text
    // included.
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("Cannot open file.", EISDIR));
    // A file that opens but cannot be read.
    EXPECT_EQ(kv_util_get_file_md5sum(kvtest::unreadable_file, digest), 0);
    EXPECT_STREQ(kv_error_get(), "File read error.");
}

TEST(Md5Verify, OnlyTheExactLowerCaseSpellingMatches)
{
    const guint8 digest[16] = {0x9e, 0x10, 0x7d, 0x9d, 0x37, 0x2b, 0xb6, 0x82,
                               0x6b, 0xd8, 0x1d, 0x35, 0x42, 0xa4, 0x19, 0xd6};
    EXPECT_EQ(kv_util_verify_md5sum(digest, "9e107d9d372bb6826bd81d3542a419d6"), 1);
    // Matching compares the exact text: upper case, one digit short, one digit extra, a changed
    // last or first digit and the empty string all give 0, and only the lowercase spelling of the
    // digest gives 1.
    EXPECT_EQ(kv_util_verify_md5sum(digest, "9E107D9D372BB6826BD81D3542A419D6"), 0);
    EXPECT_EQ(kv_util_verify_md5sum(digest, "9e107d9d372bb6826bd81d3542a419d"), 0);
    EXPECT_EQ(kv_util_verify_md5sum(digest, "9e107d9d372bb6826bd81d3542a419d60"), 0);
    EXPECT_EQ(kv_util_verify_md5sum(digest, "9e107d9d372bb6826bd81d3542a419d7"), 0);
    EXPECT_EQ(kv_util_verify_md5sum(digest, "8e107d9d372bb6826bd81d3542a419d6"), 0);
    EXPECT_EQ(kv_util_verify_md5sum(digest, ""), 0);
}

TEST_F(FileUtil, IdenticalFiles)
{
    std::string big(10000, 'x');
    struct Case {
        std::string a;
        std::string b;
        int expected;
    };
    // The cases cover two empty files, a difference only in the last of 10000 bytes, an extra byte
    // at the end, and an empty file against a one-byte one. The result must depend on both size
    // and every byte.
    const Case cases[] = {
        {"", "", 1},
        {"same", "same", 1},
        {big, big, 1},
        {big, big.substr(0, 9999) + "y", 0},
        {big, big + "x", 0},
        {"abc", "abd", 0},
        {"", "a", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.size());
        kvtest::write_file(dir.file("a"), c.a);
        kvtest::write_file(dir.file("b"), c.b);
        EXPECT_EQ(kv_util_test_if_files_are_identical(dir.file("a").c_str(), dir.file("b").c_str()), c.expected);
        // Each pair is checked in both orders, so the result holds whichever file is the longer
        // one.
        EXPECT_EQ(kv_util_test_if_files_are_identical(dir.file("b").c_str(), dir.file("a").c_str()), c.expected);
    }
}

TEST_F(FileUtil, IdenticalFilesIsZeroWhenOneCannotBeRead)
{
    kvtest::write_file(dir.file("a"), "");
    // The preset text shows that the comparison reports missing or unreadable files only through
    // its 0 result and never writes the chain.
    kv_error_set("untouched");
    EXPECT_EQ(kv_util_test_if_files_are_identical(dir.file("a").c_str(), dir.file("missing").c_str()), 0);
    EXPECT_EQ(kv_util_test_if_files_are_identical(dir.file("missing").c_str(), dir.file("missing").c_str()), 0);
    // A folder as the second file also gives 0, not an error.
    EXPECT_EQ(kv_util_test_if_files_are_identical(dir.file("a").c_str(), dir.path().c_str()), 0);
    EXPECT_STREQ(kv_error_get(), "untouched");
}

TEST_F(FileUtil, FileLengthKeepsThePosition)
{
    kvtest::write_file(dir.file("f"), "0123456789");
    FILE* file = fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fseek(file, 4, SEEK_SET), 0);
    // The length is measured from the file's end, and the reading position is put back afterwards:
    // it was moved to 4, so the next byte read is '4'.
    EXPECT_EQ(kv_util_get_file_length(file), 10);
    EXPECT_EQ(fgetc(file), '4');
    fclose(file);

    // A pipe cannot seek.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    FILE* pipe_file = fdopen(fds[0], "rb");
    EXPECT_EQ(kv_util_get_file_length(pipe_file), -1);
    // Seeking a pipe fails with ESPIPE. The result is -1, and the chain holds only "Error <code>:
    // <text>" with no leading message.
    EXPECT_EQ(std::string(kv_error_get()), "Error " + std::to_string(ESPIPE) + ": " + g_strerror(ESPIPE));
    fclose(pipe_file);
    close(fds[1]);
}

TEST_F(FileUtil, FprintfReportsAFailedWrite)
{
    kvtest::write_file(dir.file("f"), "");
    FILE* file = fopen(dir.file("f").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The stream is open only for reading, so the write fails with EBADF; the call returns 0 and
    // sets the writing error message.
    EXPECT_EQ(kv_util_fprintf(file, "%d", 42), 0);
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("File I/O error when writing to file.", EBADF));
    fclose(file);
}

TEST_F(FileUtil, FilePathInFolderComparesFoldersOnDisk)
{
    ASSERT_EQ(mkdir(dir.file("docs").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(dir.file("docs/sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.file("docs").c_str(), dir.file("alias").c_str()), 0);
    std::string docs = dir.file("docs");

    EXPECT_EQ(kv_util_is_file_path_in_folder(docs.c_str(), dir.file("docs/a.kavelstrom").c_str()), 1);
    // A folder path with a doubled ending delimiter still matches.
    EXPECT_EQ(kv_util_is_file_path_in_folder((docs + "//").c_str(), dir.file("docs/a.kavelstrom").c_str()), 1);
    // Folders are compared as they are on disk, so a path through a symbolic link to the folder,
    // or one that goes into sub and back with "..", still counts as inside.
    EXPECT_EQ(kv_util_is_file_path_in_folder(docs.c_str(), dir.file("alias/a.kavelstrom").c_str()), 1);
    EXPECT_EQ(kv_util_is_file_path_in_folder(docs.c_str(), dir.file("docs/sub/../a").c_str()), 1);
    // Only direct entries count: a file in a subfolder is not in the folder.
    EXPECT_EQ(kv_util_is_file_path_in_folder(docs.c_str(), dir.file("docs/sub/a").c_str()), 0);
    EXPECT_EQ(kv_util_is_file_path_in_folder(docs.c_str(), dir.file("a").c_str()), 0);
    // A folder that does not exist contains nothing, even a path spelled under it.
    EXPECT_EQ(kv_util_is_file_path_in_folder(dir.file("missing").c_str(), dir.file("missing/a").c_str()), 0);
}

TEST(LetThroughEvents, RunsPendingSourcesOfTheDefaultContext)
{
    int runs = 0;
    for (int i = 0; i < 3; i++) {
        // Three idle sources are queued on the default context. Each one adds one to the counter
        // through the data pointer and removes itself.
        g_idle_add(
            [](gpointer data) -> gboolean {
                ++*static_cast<int*>(data);
                return G_SOURCE_REMOVE;
            },
            &runs);
    }
    kv_util_let_through_gtk_events();
    EXPECT_EQ(runs, 3);
    // After the call all three have run and the default context has nothing left pending.
    EXPECT_FALSE(g_main_context_pending(nullptr));
}

}  // namespace
