/*
 * Checks the file-system layer: path string helpers, status queries, opening, creating, renaming
 * and deleting files and folders, folder listings, conversion of file-name encodings, and atomic
 * saves that write a temporary file and put it in place when committed. In these tests a failing
 * call returns 0, null or -1, writes a message with the errno text to the process-wide error
 * chain, and records the errno for kv_fs_utils_get_last_errno; the fixture clears the chain around
 * each test. Saves are followed through discarded, failed and full-disk commits, exclusive and
 * backed-up commits, killed writers, symbolic links, read-only targets and foreign owners. Each
 * time the tests check that no temporary file remains.
 */
#include "foundation/error.h"
#include "foundation/checked_write.h"
#include "foundation/file_content.h"
#include "foundation/fs_utils.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <grp.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Takes ownership of a result from the library: copies it, frees it with g_free, and maps null to
// a marker so null results also compare as text.
std::string take(char* s)
{
    std::string r = s ? s : "<NULL>";
    g_free(s);
    return r;
}

using kvtest::errno_message;

// Lists through the library's own folder interface, so the entries are filtered and ordered as
// callers see them. Failing to open is recorded and yields an empty list.
std::vector<std::string> list_folder(const std::string& path)
{
    std::vector<std::string> names;
    KvFolder* folder = kv_fs_utils_open_folder(path.c_str());
    EXPECT_NE(folder, nullptr) << kv_error_get();
    if (!folder)
        return names;
    char* name = nullptr;
    // The loop stops on a failed read or at the null name that marks the end; each name is freed
    // by take.
    while (kv_fs_utils_next_folder_entry(folder, &name) && name)
        names.push_back(take(name));
    EXPECT_EQ(kv_fs_utils_close_folder(folder), 1);
    return names;
}

// Every entry, temporary files included.
long raw_entry_count(const std::string& path)
{
    // Counts with std::filesystem instead. It skips "." and ".." but shows named temporary files,
    // so a folder holding just one saved file counts 1.
    return std::distance(std::filesystem::directory_iterator(path), std::filesystem::directory_iterator());
}

class FsUtils : public testing::Test {
protected:
    void SetUp() override { kv_error_clear(); }
    void TearDown() override { kv_error_clear(); }
    kvtest::TempDir dir;
};

// Path helpers

struct PathInFolderCase {
    const char* folder;
    std::vector<const char*> parts;
    const char* expected;
};

TEST(PathHelpers, CreatePathInFolder)
{
    // Empty and null parts are skipped, and runs of delimiters at the joins collapse to one. A
    // root folder keeps its single "/". With no parts the folder comes back with its ending
    // delimiters stripped: "a/" gives "a", while "/" and "///" give "/".
    const PathInFolderCase cases[] = {
        {"/a//", {"b", "", "c"}, "/a/b/c"},
        {"", {"x"}, "x"},
        {"", {"", "y", "z"}, "y/z"},
        {"/", {"a"}, "/a"},
        {"///", {"a", "b"}, "/a/b"},
        {"a/", {}, "a"},
        {"a", {}, "a"},
        {"/", {}, "/"},
        {"", {}, ""},
        {"rel/dir", {"f.xml"}, "rel/dir/f.xml"},
        {"d", {nullptr, "e"}, "d/e"},
    };
    for (const PathInFolderCase& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " + " + std::to_string(c.parts.size()) + " parts");
        // The form with a trailing underscore takes an array and a count; the form used below
        // takes the parts as arguments.
        EXPECT_EQ(take(kv_fs_utils_create_path_in_folder_(c.folder, c.parts.data(),
                                                          static_cast<int>(c.parts.size()))),
                  c.expected);
    }
    EXPECT_EQ(take(kv_fs_utils_create_path_in_folder("/a/", "b", "c.txt")), "/a/b/c.txt");
    EXPECT_EQ(take(kv_fs_utils_create_path_in_folder("/a//")), "/a");
}

TEST(PathHelpers, BareFileNames)
{
    // A bare name is a non-empty entry name other than "." and ".." with no "/". Leading, inner
    // and trailing dots and spaces are allowed, and null is refused.
    for (const char* name : {"a", "a.codeset", "..a..", ".hidden", "a b"})
        EXPECT_TRUE(kv_fs_utils_is_bare_file_name(name)) << name;
    for (const char* name : {"", ".", "..", "a/b", "/a", "a/", "../a"})
        EXPECT_FALSE(kv_fs_utils_is_bare_file_name(name)) << name;
    EXPECT_FALSE(kv_fs_utils_is_bare_file_name(nullptr));
}

TEST(PathHelpers, EndFolderPathWithASingleDelimiter)
{
    // A run of ending delimiters becomes one and a path without one gains one. The empty path
    // stays empty rather than becoming "/".
    const std::pair<const char*, const char*> cases[] = {
        {"", ""}, {"a", "a/"}, {"a/", "a/"}, {"a///", "a/"}, {"/", "/"}, {"///", "/"}, {"/x/y", "/x/y/"},
    };
    for (auto [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(take(kv_fs_utils_end_folder_path_with_a_single_delimiter(path)), expected);
    }
}

TEST(PathHelpers, FindEntryNameInPath)
{
    // The entry name is whatever follows the last "/", so a path ending in "/" has an empty name
    // and "a//b" gives "b".
    const std::pair<const char*, const char*> cases[] = {
        {"/dir/settings.xml", "settings.xml"}, {"name", "name"}, {"dir/", ""}, {"/", ""}, {"", ""},
        {"a//b", "b"},
    };
    for (auto [path, expected] : cases) {
        SCOPED_TRACE(path);
        EXPECT_STREQ(kv_fs_utils_find_entry_name_in_path(path), expected);
    }
    const char* path = "/x/y";
    // The result points into the given string, not into a copy: for "/x/y" it is the address of
    // "y", 3 bytes in.
    EXPECT_EQ(kv_fs_utils_find_entry_name_in_path(path), path + 3);
}

TEST(PathHelpers, IsFileNameInPath)
{
    struct Case {
        const char* path;
        const char* name;
        int expected;
    };
    // The name must equal the end of the path and start at its beginning or just after a "/",
    // compared case-sensitively. "mysettings.xml" does not match and a trailing "/" makes the last
    // part empty. "b/c" matches "a/b/c", so the name may span several parts.
    const Case cases[] = {
        {"/dir/settings.xml", "settings.xml", 1},
        {"/dir/mysettings.xml", "settings.xml", 0},
        {"settings.xml", "settings.xml", 1},
        {"/dir/Settings.xml", "settings.xml", 0},
        {"xml", "settings.xml", 0},
        {"/dir/settings.xml/", "settings.xml", 0},
        {"a/b/c", "b/c", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " ~ " + c.name);
        EXPECT_EQ(kv_fs_utils_is_file_name_in_path(c.path, c.name), c.expected);
    }
}

TEST(PathHelpers, StripEndingPathDelimiters)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a//", "a"}, {"a", "a"}, {"/", "/"}, {"///", "/"}, {"", ""}, {"/a/b/", "/a/b"},
    };
    for (auto [path, expected] : cases) {
        SCOPED_TRACE(path);
        std::string buffer = path;
        // Strips in place and returns the same buffer; a path made only of delimiters keeps one.
        EXPECT_EQ(kv_fs_utils_strip_ending_path_delimiters(buffer.data()), buffer.data());
        EXPECT_STREQ(buffer.c_str(), expected);
    }
}

TEST(PathHelpers, StripEntryNameFromPath)
{
    // Removes the last entry and the delimiters before it but never the root: "//a" gives "/" and
    // a bare name gives "". "a/" gives "a", because the empty name after its "/" is what goes.
    const std::pair<const char*, const char*> cases[] = {
        {"/a//b", "/a"}, {"a", ""}, {"", ""}, {"/a", "/"}, {"//a", "/"}, {"/", "/"},
        {"a/b/c", "a/b"}, {"a/", "a"}, {"dir/file.kavelstrom", "dir"},
    };
    for (auto [path, expected] : cases) {
        SCOPED_TRACE(path);
        std::string buffer = path;
        EXPECT_EQ(kv_fs_utils_strip_entry_name_from_path(buffer.data()), buffer.data());
        EXPECT_STREQ(buffer.c_str(), expected);
    }
}

// Status queries

TEST_F(FsUtils, InfoOfAMissingPathIsSuccessWithAllZeros)
{
    // The preset chain text shows a missing path is not treated as an error.
    kv_error_set("untouched");
    // A trailing delimiter, or a deeper path under a missing entry, also counts as missing.
    for (const std::string& path : {dir.file("missing"), dir.file("missing/"), dir.file("missing/x")}) {
        KvFileInfo info;
        // Filled with 0xAB bytes so each zero checked below must have been written by the call.
        memset(&info, 0xAB, sizeof info);
        EXPECT_EQ(kv_fs_utils_get_info(path.c_str(), &info), 1);
        EXPECT_EQ(info.exists, 0);
        EXPECT_EQ(info.is_folder, 0);
        EXPECT_EQ(info.is_regular_file, 0);
        EXPECT_EQ(info.modification_time, 0);
        EXPECT_EQ(info.size, 0);
    }
    EXPECT_STREQ(kv_error_get(), "untouched");
}

TEST_F(FsUtils, InfoOfAFileAndOfAFolderWithTrailingDelimiters)
{
    std::string file = dir.file("f.bin");
    kvtest::write_file(file, "12345");
    // utimbuf holds the access time, then the modification time. Setting whole seconds leaves the
    // nanoseconds at 0.
    struct utimbuf times = {1000000000, 1234567890};
    ASSERT_EQ(utime(file.c_str(), &times), 0);

    KvFileInfo info;
    ASSERT_EQ(kv_fs_utils_get_info(file.c_str(), &info), 1);
    EXPECT_EQ(info.exists, 1);
    EXPECT_EQ(info.is_regular_file, 1);
    EXPECT_EQ(info.is_folder, 0);
    EXPECT_EQ(info.size, 5);
    EXPECT_EQ(info.modification_time, 1234567890);
    EXPECT_EQ(info.modification_time_nanoseconds, 0);

    // Two changes within one second differ in the nanoseconds.
    const struct timespec precise[2] = {{1234567890, 0}, {1234567890, 123456789}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), precise, 0), 0);
    ASSERT_EQ(kv_fs_utils_get_info(file.c_str(), &info), 1);
    EXPECT_EQ(info.modification_time, 1234567890);
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // Compared with stat rather than the literal, since the file system may keep fewer digits of
    // the nanoseconds.
    EXPECT_EQ(info.modification_time_nanoseconds, st.st_mtim.tv_nsec);

    // A file written as a folder is still found, as the delimiters are dropped one by one.
    ASSERT_EQ(kv_fs_utils_get_info((file + "//").c_str(), &info), 1);
    EXPECT_EQ(info.is_regular_file, 1);

    // A folder with "//" appended is found as a folder, and "/" itself as one too.
    ASSERT_EQ(kv_fs_utils_get_info((dir.path() + "//").c_str(), &info), 1);
    EXPECT_EQ(info.exists, 1);
    EXPECT_EQ(info.is_folder, 1);
    EXPECT_EQ(info.is_regular_file, 0);

    ASSERT_EQ(kv_fs_utils_get_info("/", &info), 1);
    EXPECT_EQ(info.is_folder, 1);
}

TEST_F(FsUtils, InfoAndLengthOfAFileOver4GiB)
{
    // 5 GiB plus 3 bytes, beyond 32 bits. The file is grown with ftruncate, so no data is written.
    const gint64 size = G_GINT64_CONSTANT(5) * 1024 * 1024 * 1024 + 3;
    std::string path = dir.file("sparse");
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0) << g_strerror(errno);
    close(fd);

    KvFileInfo info;
    ASSERT_EQ(kv_fs_utils_get_info(path.c_str(), &info), 1);
    EXPECT_EQ(info.size, size);

    FILE* file = kv_fs_utils_open_file(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // fseeko and ftello work in off_t, so positions and lengths over 4 GiB survive; the length
    // call must put the position back at 7.
    ASSERT_EQ(fseeko(file, 7, SEEK_SET), 0);
    EXPECT_EQ(kv_util_get_file_length(file), size);
    EXPECT_EQ(ftello(file), 7);
    EXPECT_EQ(kv_fs_utils_close_file(file), 1);
}

TEST_F(FsUtils, InfoFailsOnAnythingButAMissingPath)
{
    // A loop of links is there but cannot be followed.
    ASSERT_EQ(symlink(dir.file("b").c_str(), dir.file("a").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("a").c_str(), dir.file("b").c_str()), 0);
    KvFileInfo info;
    // The two links point at each other, so following either fails with ELOOP. Unlike ENOENT, that
    // is an error, with 0, the message and the recorded errno.
    EXPECT_EQ(kv_fs_utils_get_info(dir.file("a").c_str(), &info), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot get file status.", ELOOP));
    EXPECT_EQ(kv_fs_utils_get_last_errno(), ELOOP);
    // exists is still set to 0 on failure.
    EXPECT_EQ(info.exists, 0);
}

// Files and folders

TEST_F(FsUtils, OpenAndCloseFiles)
{
    std::string path = dir.file("missing");
    // A failed open sets both the chain text and the recorded errno.
    EXPECT_EQ(kv_fs_utils_open_file(path.c_str(), "rb"), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open file.", ENOENT));
    EXPECT_EQ(kv_fs_utils_get_last_errno(), ENOENT);
    kv_error_clear();
    // The descriptor form returns -1 instead of null, with the same message.
    EXPECT_EQ(kv_fs_utils_open_file_descriptor(path.c_str()), -1);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open file.", ENOENT));

    FILE* file = kv_fs_utils_open_file(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(kv_util_fprintf(file, "%s %d", "x", 5), 1);
    EXPECT_EQ(kv_fs_utils_close_file(file), 1);
    EXPECT_EQ(kvtest::read_file(path), "x 5");
    // Closing null succeeds and does nothing.
    EXPECT_EQ(kv_fs_utils_close_file(nullptr), 1);

    // The buffered bytes cannot be written when the file closes.
    FILE* full = kv_fs_utils_open_file("/dev/full", "wb");
    ASSERT_NE(full, nullptr) << kv_error_get();
    ASSERT_EQ(fputs("lost", full), 1);
    // fputs only fills the buffer, so the ENOSPC of /dev/full first shows when the buffer is
    // written at close. Close then returns 0 and reports the error.
    EXPECT_EQ(kv_fs_utils_close_file(full), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot close file.", ENOSPC));
    EXPECT_EQ(kv_fs_utils_get_last_errno(), ENOSPC);
}

// Opening for reading takes regular files only, and never waits on a named
// pipe without a writer or on a device that reads for ever.
TEST_F(FsUtils, OpeningForReadingTakesRegularFilesOnlyWithoutBlocking)
{
    kvtest::write_file(dir.file("regular"), "abc");
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(dir.file("regular").c_str(), dir.file("link to regular").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("pipe").c_str(), dir.file("link to pipe").c_str()), 0);
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    struct Case {
        std::string path;  // in the test's folder unless absolute
        int code;          // 0: opens
    };
    // Pipes and character devices, reached directly or through a link, give EINVAL and a folder
    // gives EISDIR; a link to a regular file opens.
    const Case cases[] = {
        {"regular", 0}, {"link to regular", 0}, {"pipe", EINVAL}, {"link to pipe", EINVAL},
        {"folder", EISDIR}, {"/dev/null", EINVAL}, {"/dev/zero", EINVAL},
    };
    // Each opener gives a descriptor, or -1 and its error text with the errno.
    struct Opener {
        const char* name;
        std::function<int(const std::string& path, std::string& error)> open;
        bool sets_chain;
    };
    // Joins the chain text and an errno so one string checks both.
    auto error_of = [](int code) { return std::string(kv_error_get()) + "|" + std::to_string(code); };
    auto full = [&](const std::string& path) { return path[0] == '/' ? path : dir.file(path); };
    const Opener openers[] = {
        {"stream",
         [&](const std::string& path, std::string& error) {
             FILE* file = kv_fs_utils_open_file(full(path).c_str(), "rb");
             // The library's recorded errno is read before the stream is closed.
             error = error_of(kv_fs_utils_get_last_errno());
             // The descriptor is duplicated so it outlives the stream, whose close also closes the
             // original.
             const int fd = file ? dup(fileno(file)) : -1;
             kv_fs_utils_close_file(file);
             return fd;
         },
         true},
        {"descriptor",
         [&](const std::string& path, std::string& error) {
             const int fd = kv_fs_utils_open_file_descriptor(full(path).c_str());
             error = error_of(kv_fs_utils_get_last_errno());
             return fd;
         },
         true},
        {"in a folder",
         [&](const std::string& path, std::string& error) {
             // The form taking a folder opens relative to that folder's descriptor and only sets
             // errno, not the chain, hence sets_chain is false for it.
             const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
             const int fd = kv_fs_utils_open_regular_file_at(folder, path.c_str(), O_RDONLY);
             error = error_of(errno);
             close(folder);
             return fd;
         },
         false},
    };
    for (const Opener& opener : openers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(opener.name) + ": " + c.path);
            // Success is "abc|blocking": the content was read, and the descriptor ends in blocking
            // mode whatever mode the open used.
            std::string expected = "abc|blocking";
            if (c.code)
                expected = (opener.sets_chain ? errno_message("Cannot open file.", c.code) : "") + "|" +
                           std::to_string(c.code);
            // Each case runs in a child under a time limit, so an open or read that blocks ends
            // the child instead of hanging the test.
            const kvtest::ChildRun run = kvtest::run_in_child([&] {
                kv_error_clear();
                std::string error;
                const int fd = opener.open(c.path, error);
                if (fd < 0)
                    return error;
                char buffer[8] = {};
                const ssize_t count = read(fd, buffer, sizeof buffer);
                const bool blocking = (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
                close(fd);
                return std::string(buffer, count > 0 ? size_t(count) : 0) + (blocking ? "|blocking" : "|non-blocking");
            }, 5);
            EXPECT_EQ(run.result, expected);
        }
    }
}

// A file server's lease makes an open wait until its client gives the file
// up; the open then goes on as for any regular file.
TEST_F(FsUtils, OpeningForReadingWaitsForALeaseToBeGivenUp)
{
    const std::string path = dir.file("shared");
    kvtest::write_file(path, "abc");
    // The helper holds a lease on the file, which an open for reading breaks; the child's open
    // must then read as usual.
    kvtest::LeaseHolder lease(path, 200);
    ASSERT_TRUE(lease.held());
    const kvtest::ChildRun run = kvtest::run_in_child([&] {
        kv_error_clear();
        FILE* file = kv_fs_utils_open_file(path.c_str(), "rb");
        if (!file)
            return std::string(kv_error_get());
        char buffer[8] = {};
        const size_t count = fread(buffer, 1, sizeof buffer, file);
        const bool blocking = (fcntl(fileno(file), F_GETFL) & O_NONBLOCK) == 0;
        fclose(file);
        return std::string(buffer, count) + (blocking ? "|blocking" : "|non-blocking");
    }, 20);
    EXPECT_EQ(run.result, "abc|blocking");
    // The lease was broken, so the open went through the lease rather than around it.
    EXPECT_TRUE(lease.was_broken());
}

TEST_F(FsUtils, CreateNewFileRefusesExistingEntriesAndLinks)
{
    std::string path = dir.file("new");
    // The new file is open for reading and writing: the test writes, rewinds and reads the bytes
    // back.
    FILE* file = kv_fs_utils_create_new_file(path.c_str());
    ASSERT_NE(file, nullptr) << kv_error_get();
    fputs("abc", file);
    rewind(file);
    char buffer[4] = {};
    EXPECT_EQ(fread(buffer, 1, 3, file), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(kv_fs_utils_close_file(file), 1);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The created file gets mode 0600, readable and writable by the owner only.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    // An existing path fails with EEXIST rather than being truncated.
    EXPECT_EQ(kv_fs_utils_create_new_file(path.c_str()), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open file.", EEXIST));

    // A planted link is never followed, dangling or not.
    std::string target = dir.file("target");
    std::string link = dir.file("link");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    // The link is refused, and its target is not created through it.
    EXPECT_EQ(kv_fs_utils_create_new_file(link.c_str()), nullptr);
    EXPECT_FALSE(kvtest::file_exists(target));
}

TEST_F(FsUtils, CreateAndDeleteFolders)
{
    std::string folder = dir.file("f");
    EXPECT_EQ(kv_fs_utils_create_folder(folder.c_str()), 1);
    // Creating an existing folder fails with EEXIST.
    EXPECT_EQ(kv_fs_utils_create_folder(folder.c_str()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot create folder.", EEXIST));

    kvtest::write_file(folder + "/x", "x");
    // A folder that is not empty is not deleted: ENOTEMPTY.
    EXPECT_EQ(kv_fs_utils_delete_folder_if_exists(folder.c_str()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot delete folder.", ENOTEMPTY));
    // A file given as a folder fails with ENOTDIR, and a folder given as a file with EISDIR.
    EXPECT_EQ(kv_fs_utils_delete_folder_if_exists((folder + "/x").c_str()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot delete folder.", ENOTDIR));

    EXPECT_EQ(kv_fs_utils_delete_file_if_exists(folder.c_str()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot unlink file.", EISDIR));

    EXPECT_EQ(kv_fs_utils_delete_file_if_exists((folder + "/x").c_str()), 1);
    EXPECT_EQ(kv_fs_utils_delete_folder_if_exists(folder.c_str()), 1);
    EXPECT_FALSE(kvtest::file_exists(folder));
}

TEST_F(FsUtils, DeletingWhatIsMissingSucceedsAndLeavesTheChainAlone)
{
    kv_error_set("untouched");
    EXPECT_EQ(kv_fs_utils_delete_file_if_exists(dir.file("missing").c_str()), 1);
    // A path under a missing folder also counts as already deleted.
    EXPECT_EQ(kv_fs_utils_delete_file_if_exists(dir.file("missing/deeper").c_str()), 1);
    EXPECT_EQ(kv_fs_utils_delete_folder_if_exists(dir.file("missing").c_str()), 1);
    EXPECT_STREQ(kv_error_get(), "untouched");
}

TEST_F(FsUtils, CreateFolderRecursively)
{
    // The ending delimiters are ignored.
    std::string deep = dir.file("a/b/c//");
    EXPECT_EQ(kv_fs_utils_create_folder_recursively(deep.c_str()), 1) << kv_error_get();
    KvFileInfo info;
    ASSERT_EQ(kv_fs_utils_get_info(dir.file("a/b/c").c_str(), &info), 1);
    EXPECT_EQ(info.is_folder, 1);

    // Only the missing parents are made; the path itself must be new.
    EXPECT_EQ(kv_fs_utils_create_folder_recursively(dir.file("a/b/d").c_str()), 1);
    EXPECT_EQ(kv_fs_utils_create_folder_recursively(dir.file("a/b").c_str()), 0);

    kvtest::write_file(dir.file("file"), "");
    // A regular file among the parents makes it fail. Only the message's presence is checked, as
    // the errno part may vary.
    EXPECT_EQ(kv_fs_utils_create_folder_recursively(dir.file("file/sub/x").c_str()), 0);
    EXPECT_NE(std::string(kv_error_get()).find("Cannot create folder."), std::string::npos);
}

TEST_F(FsUtils, RenameNeverReplaces)
{
    std::string a = dir.file("a");
    std::string b = dir.file("b");
    kvtest::write_file(a, "A");
    EXPECT_EQ(kv_fs_utils_rename(a.c_str(), b.c_str()), 1);
    EXPECT_FALSE(kvtest::file_exists(a));
    EXPECT_EQ(kvtest::read_file(b), "A");

    kvtest::write_file(a, "new A");
    // An existing target stops the rename with EEXIST, and both files keep their content, though
    // rename(2) alone would replace b.
    EXPECT_EQ(kv_fs_utils_rename(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot rename file/folder.", EEXIST));
    EXPECT_EQ(kvtest::read_file(a), "new A");
    EXPECT_EQ(kvtest::read_file(b), "A");

    std::string folder = dir.file("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Folders rename too, and a missing source records ENOENT.
    EXPECT_EQ(kv_fs_utils_rename(folder.c_str(), dir.file("moved").c_str()), 1);
    EXPECT_EQ(kv_fs_utils_rename(dir.file("missing").c_str(), dir.file("m2").c_str()), 0);
    EXPECT_EQ(kv_fs_utils_get_last_errno(), ENOENT);
}

// Folder listings

TEST_F(FsUtils, FolderListingIsSortedByBytes)
{
    // Names in mixed case, a dotted name, a hidden name and one with a byte above 0x7f. Together
    // they show the sort is by bytes: upper case before lower case, and the high byte last.
    for (const char* name : {"b", "a", "C", "\xc3\xa9", "a.txt", ".hidden", "B.kavelstrom"})
        kvtest::write_file(dir.file(name), name);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    // Neither a name that is not UTF-8 nor the temporary file of a save shows.
    kvtest::write_file(dir.file("bad\xff"), "");
    kvtest::write_file(dir.file(".kvtmp-123456"), "");

    // "." and ".." are listed too and sort with the rest; ".hidden" comes before "B" since "." is
    // below letters in bytes.
    std::vector<std::string> expected = {".", "..", ".hidden", "B.kavelstrom", "C", "a", "a.txt",
                                         "b", "sub", "\xc3\xa9"};
    EXPECT_EQ(list_folder(dir.path()), expected);
}

TEST_F(FsUtils, FolderListingEndsWithNullAndStaysThere)
{
    KvFolder* folder = kv_fs_utils_open_folder(dir.path().c_str());
    ASSERT_NE(folder, nullptr);
    char* name = nullptr;
    int count = 0;
    while (kv_fs_utils_next_folder_entry(folder, &name) && name) {
        g_free(name);
        count++;
    }
    // An empty folder still yields "." and "..".
    EXPECT_EQ(count, 2);
    // A non-null marker shows the call writes null at the end rather than leaving the old value.
    // It keeps returning 1 once the listing is done.
    name = reinterpret_cast<char*>(1);
    EXPECT_EQ(kv_fs_utils_next_folder_entry(folder, &name), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(kv_fs_utils_close_folder(folder), 1);
    // Closing null succeeds.
    EXPECT_EQ(kv_fs_utils_close_folder(nullptr), 1);
}

TEST_F(FsUtils, OpeningAMissingFolderFails)
{
    EXPECT_EQ(kv_fs_utils_open_folder(dir.file("missing").c_str()), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOENT));
    kvtest::write_file(dir.file("file"), "");
    EXPECT_EQ(kv_fs_utils_open_folder(dir.file("file").c_str()), nullptr);
    // A regular file given as a folder records ENOTDIR.
    EXPECT_EQ(kv_fs_utils_get_last_errno(), ENOTDIR);
}

// File-name encodings

TEST_F(FsUtils, FileNameConversions)
{
    // Valid UTF-8 names come back byte for byte in each direction.
    EXPECT_EQ(take(kv_fs_utils_convert_utf8_to_glibfsenc("/d/caf\xc3\xa9")), "/d/caf\xc3\xa9");
    EXPECT_EQ(take(kv_fs_utils_convert_glibfsenc_to_utf8("/d/caf\xc3\xa9")), "/d/caf\xc3\xa9");
    EXPECT_EQ(take(kv_fs_utils_convert_utf8_to_osfsenc("/d/caf\xc3\xa9")), "/d/caf\xc3\xa9");

    // An invalid byte fails each conversion with its own message. The GError detail varies, so
    // only the first two are checked by prefix.
    EXPECT_EQ(kv_fs_utils_convert_utf8_to_glibfsenc("bad\xff"), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not use filename.\n\nGError ", 0), 0u) << kv_error_get();
    EXPECT_EQ(kv_fs_utils_convert_glibfsenc_to_utf8("bad\xff"), nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Could not convert filename to unicode.\n\nGError ", 0), 0u)
        << kv_error_get();
    EXPECT_EQ(kv_fs_utils_convert_utf8_to_osfsenc("bad\xff"), nullptr);
    // The third message is fixed and shows the name with the invalid byte replaced.
    EXPECT_EQ(std::string(kv_error_get()),
              "Could not use filename because of unicode characters not representable in the system "
              "codepage:\n\nbad\xef\xbf\xbd");
}

// Atomic saves

TEST_F(FsUtils, AtomicWriteMakesANewFileWithTheGivenMode)
{
    std::string path = dir.file("new.xml");
    // The length is passed explicitly: the 4 bytes of "<a/>", without a terminating zero.
    ASSERT_EQ(kv_fs_utils_write_file_atomically(path.c_str(), "<a/>", 4, 0600), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "<a/>");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{".", "..", "new.xml"}));
}

TEST_F(FsUtils, AtomicWriteReplacesAndKeepsTheOldMode)
{
    std::string path = dir.file("old.xml");
    kvtest::write_file(path, "old content, longer than the new one");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    // An existing file keeps its 0640 mode instead of the 0600 passed. It is fully replaced, with
    // no tail of the longer old content.
    ASSERT_EQ(kv_fs_utils_write_file_atomically(path.c_str(), "new", 3, 0600), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "new");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{".", "..", "old.xml"}));
}

// Saves write named temporary files for one scope, as on file systems
// without files that have no name.
class NamedTempFiles {
public:
    NamedTempFiles() { kv_fs_utils_use_unnamed_temp_files(0); }
    // Unnamed temporary files are turned back on when the scope ends.
    ~NamedTempFiles() { kv_fs_utils_use_unnamed_temp_files(1); }
    NamedTempFiles(const NamedTempFiles&) = delete;
    NamedTempFiles& operator=(const NamedTempFiles&) = delete;
};

TEST_F(FsUtils, DiscardedSaveLeavesTheOldFileAndNoTemporaryFile)
{
    std::string path = dir.file("doc");
    kvtest::write_file(path, "old");
    for (bool named : {false, true}) {
        std::optional<NamedTempFiles> named_files;
        if (named)
            named_files.emplace();
        // Each pass opens a save and writes to it without committing, then discards it.
        KvAtomicFile* save = kv_fs_utils_atomic_file_open(path.c_str(), 0644);
        ASSERT_NE(save, nullptr);
        fputs("half of the new", save->file);
        fflush(save->file);
        // While the save runs, the file it writes has no name, or one that
        // listings do not show.
        EXPECT_EQ(save->temp_path != nullptr, named);
        // The raw count includes the named temporary file beside "doc", which the library's
        // listing never shows.
        EXPECT_EQ(raw_entry_count(dir.path()), named ? 2 : 1);
        EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{".", "..", "doc"}));
        // Discarding drops the written data and leaves no temporary file; the old content stays.
        kv_fs_utils_atomic_file_discard(save);
        EXPECT_EQ(kvtest::read_file(path), "old");
        EXPECT_EQ(raw_entry_count(dir.path()), 1);
    }
    // Discarding null does nothing.
    kv_fs_utils_atomic_file_discard(nullptr);
}

TEST_F(FsUtils, FailedCommitLeavesTheTargetAndNoTemporaryFile)
{
    // A folder in the way: the rename at the end fails.
    std::string path = dir.file("target");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    KvAtomicFile* save = kv_fs_utils_atomic_file_open(path.c_str(), 0644);
    ASSERT_NE(save, nullptr);
    fputs("content", save->file);
    // Writing the temporary file works, but putting it in place over a folder fails with EISDIR,
    // and the temporary file is still removed.
    EXPECT_EQ(kv_fs_utils_atomic_file_commit(save), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot rename file/folder.", EISDIR));
    EXPECT_EQ(raw_entry_count(dir.path()), 1);

    // A missing parent folder fails already at open, with ENOENT.
    EXPECT_EQ(kv_fs_utils_write_file_atomically(dir.file("missing/x").c_str(), "x", 1, 0644), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open file.", ENOENT));
}

TEST_F(FsUtils, CommitReportsAFullDisk)
{
    // /dev/full takes no writes: the buffered data fails at the flush.
    FILE* full = fopen("/dev/full", "wb");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    std::string path = dir.file("doc");
    kvtest::write_file(path, "old");
    KvAtomicFile* save = kv_fs_utils_atomic_file_open(path.c_str(), 0644);
    ASSERT_NE(save, nullptr);
    // The save's own stream is replaced with one on /dev/full, so the commit's final write fails,
    // not the writes before it.
    fclose(save->file);
    save->file = full;
    fputs("new", save->file);
    EXPECT_EQ(kv_fs_utils_atomic_file_commit(save), 0);
    // The failure is reported at close with ENOSPC. The old file is unchanged and the temporary
    // file is gone.
    EXPECT_EQ(kv_error_get(), errno_message("Cannot close file.", ENOSPC));
    EXPECT_EQ(kvtest::read_file(path), "old");
    EXPECT_EQ(raw_entry_count(dir.path()), 1);
}

// Exclusive and backed-up commits

KvAtomicFile* save_with(const std::string& path, const char* content)
{
    // Opens a save of the path with mode 0644 and writes the content, leaving the commit to the
    // caller. On failure it records the error and returns null.
    KvAtomicFile* save = kv_fs_utils_atomic_file_open(path.c_str(), 0644);
    EXPECT_NE(save, nullptr) << kv_error_get();
    if (save)
        fputs(content, save->file);
    return save;
}

TEST_F(FsUtils, CommitNewPutsAWholeFileInPlaceOnlyWhereNoneIs)
{
    std::string path = dir.file("x.lock");
    // The exclusive commit succeeds where no entry exists.
    ASSERT_EQ(kv_fs_utils_write_new_file_atomically(path.c_str(), "first", 5, 0644), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "first");

    // A second taker fails, the first file stays and no temporary file is left.
    EXPECT_EQ(kv_fs_utils_write_new_file_atomically(path.c_str(), "second", 6, 0644), 0);
    // The refusal comes with EEXIST from the step that puts the file in place, and the first file
    // keeps its content.
    EXPECT_EQ(kv_error_get(), errno_message("Cannot rename file/folder.", EEXIST));
    EXPECT_EQ(kvtest::read_file(path), "first");
    EXPECT_EQ(raw_entry_count(dir.path()), 1);

    // Anything in the way counts, a dangling link too.
    std::string link_path = dir.file("dangling");
    ASSERT_EQ(symlink(dir.file("nowhere").c_str(), link_path.c_str()), 0);
    KvAtomicFile* save = save_with(link_path, "x");
    ASSERT_NE(save, nullptr);
    // A dangling link counts as an entry. The commit refuses, and it does not follow the link to
    // create its target.
    EXPECT_EQ(kv_fs_utils_atomic_file_commit_new(save), 0);
    EXPECT_FALSE(kvtest::file_exists(dir.file("nowhere")));
    // The two entries are the lock file and the link: no temporary file remains.
    EXPECT_EQ(raw_entry_count(dir.path()), 2);
}

TEST_F(FsUtils, CommitWithBackupKeepsTheReplacedFile)
{
    std::string path = dir.file("a.kavelstrom");
    std::string backup = path + ".bak";

    // Without a previous file an old backup is left alone.
    kvtest::write_file(backup, "older");
    KvAtomicFile* save = save_with(path, "one");
    ASSERT_EQ(kv_fs_utils_atomic_file_commit_with_backup(save, backup.c_str()), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "one");
    // With no previous file there is nothing to back up, so the old backup stays as it was.
    EXPECT_EQ(kvtest::read_file(backup), "older");

    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    save = save_with(path, "two");
    ASSERT_EQ(kv_fs_utils_atomic_file_commit_with_backup(save, backup.c_str()), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "two");
    // The replaced file becomes the backup, and the new file keeps the replaced file's 0640 mode.
    EXPECT_EQ(kvtest::read_file(backup), "one");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(list_folder(dir.path()), (std::vector<std::string>{".", "..", "a.kavelstrom", "a.kavelstrom.bak"}));
    // The raw count of 2 shows no temporary file beside the file and its backup.
    EXPECT_EQ(raw_entry_count(dir.path()), 2);
}

TEST_F(FsUtils, FailedCommitWithBackupChangesNeitherFile)
{
    std::string path = dir.file("a.kavelstrom");
    std::string backup = path + ".bak";
    kvtest::write_file(path, "current");
    kvtest::write_file(backup, "previous");

    // The data does not reach the disk.
    {
        // A small file-size limit for this scope makes the longer content fail with EFBIG when it
        // is written at commit.
        kvtest::FileSizeLimit limit(4);
        KvAtomicFile* save = save_with(path, "too long for the limit");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(kv_fs_utils_atomic_file_commit_with_backup(save, backup.c_str()), 0);
    }
    // Checked after the scope, once the limit is lifted: neither file changed and no temporary
    // file remains.
    EXPECT_EQ(kv_error_get(), errno_message("Cannot close file.", EFBIG));
    EXPECT_EQ(kvtest::read_file(path), "current");
    EXPECT_EQ(kvtest::read_file(backup), "previous");
    EXPECT_EQ(raw_entry_count(dir.path()), 2);

    // A folder where the backup goes: the new file is in place and the
    // kept old one does not linger.
    ASSERT_EQ(unlink(backup.c_str()), 0);
    ASSERT_EQ(mkdir(backup.c_str(), 0700), 0);
    kvtest::write_file(backup + "/inside", "");
    KvAtomicFile* save = save_with(path, "new");
    // The commit still reports success though no backup could be made in place of the folder.
    ASSERT_EQ(kv_fs_utils_atomic_file_commit_with_backup(save, backup.c_str()), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "new");
    // The two entries are the file and the backup folder, so the replaced file is kept nowhere.
    EXPECT_EQ(raw_entry_count(dir.path()), 2);
}

// Saves that are killed

// A forked child that runs `work`, tells the parent whether it succeeded and
// then waits to be killed.
class PausedChild {
public:
    // The pipe carries one byte, 'y' or 'n', from child to parent. The parent blocks on it until
    // the work is done, so ready() means the child now sits paused mid-work.
    explicit PausedChild(const std::function<bool()>& work)
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            char answer = work() ? 'y' : 'n';
            if (write(fds[1], &answer, 1) != 1)
                _exit(1);
            // The child never returns into the test code; it sleeps until it is killed.
            for (;;)
                pause();
        }
        close(fds[1]);
        char answer = 0;
        // A failed fork, a short read or an 'n' leaves ready false.
        ready_ = pid_ > 0 && read(fds[0], &answer, 1) == 1 && answer == 'y';
        close(fds[0]);
    }
    ~PausedChild() { kill(); }
    PausedChild(const PausedChild&) = delete;
    PausedChild& operator=(const PausedChild&) = delete;

    bool ready() const { return ready_; }
    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// Starts a save of `path` in a child and writes `length` bytes, flushed to
// disk when `synced`; the child then waits in the middle of the save.
bool start_save(const std::string& path, size_t length, bool synced)
{
    // The save is never committed or discarded; the child pauses with it open.
    KvAtomicFile* save = kv_fs_utils_atomic_file_open(path.c_str(), 0644);
    if (!save)
        return false;
    std::string block(65536, 'n');
    // Writes in 64 KiB blocks, the last one cut to what is left: 100 bytes is one short block, and
    // 3 MiB is 48 full ones.
    for (size_t done = 0; done < length; done += block.size()) {
        if (fwrite(block.data(), 1, std::min(block.size(), length - done), save->file) == 0)
            return false;
    }
    // A synced save pushes the data to the disk, so the temporary file holds real blocks when the
    // child dies.
    return !synced || (fflush(save->file) == 0 && fsync(fileno(save->file)) == 0);
}

TEST_F(FsUtils, AKilledSaveLeavesNothingBehind)
{
    struct Case {
        size_t length;
        bool synced;
    } cases[] = {{0, false}, {100, false}, {3 << 20, false}, {3 << 20, true}};
    std::string path = dir.file("doc.kavelstrom");
    kvtest::write_file(path, "old");
    for (const Case& c : cases) {
        PausedChild child([&] { return start_save(path, c.length, c.synced); });
        ASSERT_TRUE(child.ready()) << c.length;
        child.kill();
        // With the default unnamed temporary files, only the document remains after each kill,
        // holding its old content.
        EXPECT_EQ(kvtest::folder_entries(dir.path()), std::vector<std::string>{"doc.kavelstrom"}) << c.length;
        EXPECT_EQ(kvtest::read_file(path), "old");
    }
}

// The hidden entries beside `path`'s file that are not in `before`.
std::vector<std::string> new_entries(const std::string& folder, const std::vector<std::string>& before)
{
    std::vector<std::string> added;
    for (const std::string& name : kvtest::folder_entries(folder)) {
        if (std::find(before.begin(), before.end(), name) == before.end())
            added.push_back(name);
    }
    return added;
}

TEST_F(FsUtils, NamedLeftOversOfEndedWritersGoWithTheNextSave)
{
    NamedTempFiles named_files;
    std::string path = dir.file("doc.kavelstrom");
    kvtest::write_file(path, "old");
    // An earlier save's leftover of unknown origin stays.
    kvtest::write_file(dir.file(".kvtmp-a1B2c3"), "unknown");

    std::vector<std::string> before = kvtest::folder_entries(dir.path());
    // A writer killed mid-save leaves exactly one named temporary file.
    PausedChild killed([&] { return start_save(path, 1000, true); });
    ASSERT_TRUE(killed.ready());
    killed.kill();
    std::vector<std::string> killed_files = new_entries(dir.path(), before);
    ASSERT_EQ(killed_files.size(), 1u);
    const std::string killed_file = killed_files[0];

    // Names are ".kvtmp-<pid>-<start>-<random>-<host>": the same writer on
    // another host, and a running process (this one) that started at
    // another time than the writer.
    const std::string other_host = killed_file + "x";
    // find('-', 7) starts just past the 7-character ".kvtmp-" prefix, so after_pid begins at the
    // dash after the process ID. The new name puts this running process's ID in its place.
    const std::string after_pid = killed_file.substr(killed_file.find('-', 7));
    const std::string reused_pid = ".kvtmp-" + std::to_string(getpid()) + after_pid;
    kvtest::write_file(dir.file(other_host), "other host");
    kvtest::write_file(dir.file(reused_pid), "reused process ID");

    before = kvtest::folder_entries(dir.path());
    PausedChild running([&] { return start_save(path, 1000, true); });
    ASSERT_TRUE(running.ready());
    std::vector<std::string> running_files = new_entries(dir.path(), before);
    ASSERT_EQ(running_files.size(), 1u);

    // The save removes only leftovers of ended writers on this host. The unknown name, the other
    // host's file and the running child's file stay; the killed writer's file and the one with the
    // reused ID go.
    ASSERT_EQ(kv_fs_utils_write_file_atomically(path.c_str(), "new", 3, 0644), 1) << kv_error_get();
    std::vector<std::string> expected = {".kvtmp-a1B2c3", other_host, running_files[0], "doc.kavelstrom"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kvtest::folder_entries(dir.path()), expected);

    running.kill();
    // Once the running child is killed, the next save removes its file too.
    ASSERT_EQ(kv_fs_utils_write_file_atomically(path.c_str(), "newer", 5, 0644), 1) << kv_error_get();
    expected = {".kvtmp-a1B2c3", other_host, "doc.kavelstrom"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(kvtest::folder_entries(dir.path()), expected);
    EXPECT_EQ(kvtest::read_file(path), "newer");
}

TEST_F(FsUtils, NamedTemporaryFilesCommitLikeUnnamedOnes)
{
    NamedTempFiles named_files;
    std::string path = dir.file("x.lock");
    ASSERT_EQ(kv_fs_utils_write_new_file_atomically(path.c_str(), "first", 5, 0644), 1) << kv_error_get();
    // With named temporary files the exclusive commit refuses an existing file, and a plain save
    // replaces it, just as with unnamed ones.
    EXPECT_EQ(kv_fs_utils_write_new_file_atomically(path.c_str(), "second", 6, 0644), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot rename file/folder.", EEXIST));
    ASSERT_EQ(kv_fs_utils_write_file_atomically(path.c_str(), "third", 5, 0644), 1) << kv_error_get();
    EXPECT_EQ(kvtest::read_file(path), "third");
    // One entry: no named temporary file is left after success or refusal.
    EXPECT_EQ(raw_entry_count(dir.path()), 1);
}

// Saves through symbolic links

TEST_F(FsUtils, SavingThroughALinkReplacesTheFileItLeadsTo)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
        std::string file;                                         // where the links lead
    };
    const std::string elsewhere = dir.file("elsewhere");
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    // The link may hold a path relative to its folder, an absolute path into another folder, or
    // lead through a second link.
    const Case cases[] = {
        {"relative", {{"doc", "real"}}, "real"},
        {"into another folder", {{"doc", elsewhere + "/real"}}, "elsewhere/real"},
        {"chain", {{"doc", "middle"}, {"middle", "elsewhere/real"}}, "elsewhere/real"},
    };
    for (const Case& c : cases) {
        const std::string file = dir.file(c.file);
        kvtest::write_file(file, "old");
        ASSERT_EQ(chmod(file.c_str(), 0640), 0);
        for (const auto& [link, held] : c.links)
            ASSERT_EQ(symlink(held.c_str(), dir.file(link).c_str()), 0) << c.name;
        std::vector<std::string> entries = kvtest::folder_entries(dir.path());
        std::vector<std::string> entries_elsewhere = kvtest::folder_entries(elsewhere);

        // The save follows the links and replaces the final file. The links stay links holding the
        // same text, and the final file keeps its 0640 mode.
        ASSERT_EQ(kv_fs_utils_write_file_atomically(dir.file("doc").c_str(), "new", 3, 0600), 1) << kv_error_get();
        EXPECT_EQ(kvtest::read_file(file), "new") << c.name;
        for (const auto& [link, held] : c.links) {
            std::error_code error;
            EXPECT_EQ(std::filesystem::read_symlink(dir.file(link), error), held) << c.name;
        }
        struct stat st;
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
        // No entry appears or goes in either folder, so no temporary file remains and no link was
        // replaced by a file.
        EXPECT_EQ(kvtest::folder_entries(dir.path()), entries) << c.name;
        EXPECT_EQ(kvtest::folder_entries(elsewhere), entries_elsewhere) << c.name;

        // Cleared so the next case starts again with only the "elsewhere" folder.
        for (const auto& [link, held] : c.links)
            ASSERT_EQ(unlink(dir.file(link).c_str()), 0);
        ASSERT_EQ(unlink(file.c_str()), 0);
    }
}

// The folder would let a new file take the place of one its owner made
// read-only; a save refuses it all the same, whichever way it commits, and
// leaves nothing behind. A writable file beside it is saved.
TEST_F(FsUtils, SavingRefusesAFileMadeReadOnly)
{
    struct Commit {
        const char* name;
        int (*commit)(KvAtomicFile*);
    };
    const Commit commits[] = {
        {"plain", kv_fs_utils_atomic_file_commit},
        {"with backup", [](KvAtomicFile* save) { return kv_fs_utils_atomic_file_commit_with_backup(save, "doc.bak"); }},
    };
    for (const Commit& commit : commits) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(commit.name) + (named ? ", named" : ", unnamed"));
            kvtest::TempDir folder;
            ASSERT_EQ(mkdir(folder.file("read-only").c_str(), 0755), 0);
            ASSERT_EQ(mkdir(folder.file("writable").c_str(), 0755), 0);
            for (const char* side : {"read-only", "writable"}) {
                const std::string path = folder.file(side) + "/doc";
                kvtest::write_file(path, "old");
                // The first letter tells "read-only" from "writable".
                ASSERT_EQ(chmod(path.c_str(), side[0] == 'r' ? 0444 : 0644), 0);
                // The files and folders go to an unprivileged user, so its folder lets it replace
                // either file, but mode 0444 marks one read-only.
                kvtest::give_to_unprivileged_user(path);
                kvtest::give_to_unprivileged_user(folder.file(side));
            }
            // The saves run as that user in the test folder, so root's override of file modes does
            // not apply.
            const kvtest::ChildRun run = kvtest::run_unprivileged_in(folder.path(), [&] {
                std::optional<NamedTempFiles> named_files;
                if (named)
                    named_files.emplace();
                std::string result;
                for (const char* side : {"read-only", "writable"}) {
                    kv_error_clear();
                    // Each side is saved by the relative name "doc" after entering its folder.
                    if (chdir(side) != 0)
                        return std::string("cannot enter ") + side;
                    KvAtomicFile* save = kv_fs_utils_atomic_file_open("doc", 0644);
                    if (save)
                        fputs("new", save->file);
                    result += save && commit.commit(save) ? std::string("saved") : std::string(kv_error_get());
                    result += "|";
                    if (chdir("..") != 0)
                        return std::string("cannot leave ") + side;
                }
                return result;
            });
            // The read-only side is refused and the writable side saved, each result followed by
            // "|".
            EXPECT_EQ(run.result, "Cannot open file.\n\nThe file is read-only.|saved|");
            EXPECT_EQ(kvtest::read_file(folder.file("read-only/doc")), "old");
            // The refused side keeps only "doc": no temporary file and no backup.
            EXPECT_EQ(kvtest::folder_entries(folder.file("read-only")), std::vector<std::string>{"doc"});
            EXPECT_EQ(kvtest::read_file(folder.file("writable/doc")), "new");
        }
    }
}

TEST_F(FsUtils, SavingKeepsOwnerAndGroupWhereTheUserMay)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give files to other users";
    const std::string path = dir.file("doc");
    kvtest::write_file(path, "old");
    // The file is given to another user and group; root's save puts both back on the replacement.
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(kv_fs_utils_write_file_atomically(path.c_str(), "new", 3, 0600), 1) << kv_error_get();
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);

    // A user who may not give the file to its owner still saves it.
    ASSERT_EQ(chown(path.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    // The file is root's but writable by all, and so is the folder, so the other user can replace
    // it but cannot give the new file back to root.
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    pid_t child = fork();
    if (child == 0) {
        // The folder is reached before the user changes.
        if (chdir(dir.path().c_str()) != 0 || setgroups(0, nullptr) != 0 || setgid(65534) != 0 ||
            setuid(65534) != 0)
            _exit(10);
        // Exit codes: 10 if the switch of user fails, 11 if the save fails, 0 on success.
        _exit(kv_fs_utils_write_file_atomically("doc", "newer", 5, 0600) ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(kvtest::read_file(path), "newer");
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The 0666 mode is kept even though the owner could not be.
    EXPECT_EQ(st.st_mode & 07777, 0666u);
}

}  // namespace
