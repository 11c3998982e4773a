/*
 * Tests the POSIX platform layer. It covers anonymous temporary files, and temporary files filled
 * beside a given file with fallback folders. It also covers the per-user private temp folder, the
 * install and documents folders, comparing paths by file identity, and free-disk-space thresholds.
 * The last part is a registry-style store kept as an ini file with a lock file beside it in the
 * user config folder. The Platform fixture clears the error text around each test, and the derived
 * fixtures reset the environment or folders they change. Most checks compare exact error chains
 * made of a message followed by errno or GError text.
 */
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "support/open_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string take(char* s)
{
    // A null result becomes "<NULL>", so missing registry values compare as text.
    std::string r = s ? s : "<NULL>";
    g_free(s);
    return r;
}

size_t count_entries(const std::string& folder)
{
    // Counts the entries of a folder; directory_iterator throws if the folder is missing.
    return static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

class Platform : public testing::Test {
protected:
    // Clearing on both sides keeps expected-error checks from seeing text left over from earlier
    // tests.
    void SetUp() override { kv_error_clear(); }
    void TearDown() override { kv_error_clear(); }
};

// Temporary files and folders

TEST_F(Platform, AnonymousTempFileLeavesNothingInTheTempFolder)
{
    const std::string tmp = g_get_tmp_dir();
    // The entry count taken before and after shows the file never appears under a name in the temp
    // folder.
    size_t before = count_entries(tmp);
    FILE* file = kv_platform_create_temp_file();
    ASSERT_NE(file, nullptr) << kv_error_get();
    EXPECT_EQ(count_entries(tmp), before);

    // Ten bytes with an embedded NUL check that the file round-trips binary data.
    std::string bytes("jpeg\0bytes", 10);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    rewind(file);
    std::string back(bytes.size(), '\0');
    ASSERT_EQ(fread(back.data(), 1, back.size(), file), back.size());
    EXPECT_EQ(back, bytes);

    struct stat st;
    ASSERT_EQ(fstat(fileno(file), &st), 0);
    // A link count of 0 shows the file was unlinked while still open.
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(fclose(file), 0);
    EXPECT_EQ(count_entries(tmp), before);
}

TEST_F(Platform, AnonymousTempFileWithoutATempFolderFails)
{
    const std::string tmp = g_get_tmp_dir();
    const std::string away = tmp + ".away";
    // Moving the temp folder away makes creation fail with ENOENT. The folder is moved back before
    // any assertion, so an early return cannot leave it missing.
    ASSERT_EQ(rename(tmp.c_str(), away.c_str()), 0);
    FILE* file = kv_platform_create_temp_file();
    ASSERT_EQ(rename(away.c_str(), tmp.c_str()), 0);
    if (file)
        fclose(file);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("Error generating temp file name.", ENOENT));
}

// A fill that fails in turn with the given codes (0 fills), noting the
// folder and size of each file it is given.
struct ScriptedFill {
    // Entry i is the errno for call i + 1; 0, or a call beyond the list, means the fill succeeds.
    std::vector<int> failures;
    // Runs at the start of each call, before that call is recorded in given.
    std::function<void()> before_each;
    // The folder and byte size of the file as each call received it.
    std::vector<std::pair<std::string, off_t>> given;
};

int scripted_fill(FILE* file, gpointer user_data)
{
    auto* fill = static_cast<ScriptedFill*>(user_data);
    if (fill->before_each)
        fill->before_each();
    struct stat st;
    // The size is taken before writing, so the test can check that every attempt starts on an
    // empty file.
    fill->given.emplace_back(kvtest::folder_of_open_file(file), fstat(fileno(file), &st) == 0 ? st.st_size : -1);
    const std::string bytes = "jpeg";
    if (write(fileno(file), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return 0;
    // The index is 1-based: it is the count after this call was recorded.
    const size_t call = fill->given.size();
    const int code = call <= fill->failures.size() ? fill->failures[call - 1] : 0;
    if (code == 0)
        return 1;
    kv_error_set_utf8_printf("fill %zu failed", call);
    // errno is set after the message so the code the caller sees is the scripted one.
    errno = code;
    return 0;
}

// Room that turns out to be missing only as the bytes are written (free
// blocks miscounted, a quota) moves the file on as a folder found full does;
// any other failure of the fill is final.
TEST_F(Platform, TempFileNearAFileIsFilledInTheNextFolderWhenItRunsOutOfRoom)
{
    kvtest::TempDir dir;
    ASSERT_EQ(g_mkdir_with_parents(g_get_user_cache_dir(), 0700), 0);
    const std::string tmp = g_get_tmp_dir();
    const std::string away = tmp + ".away";
    // Canonical forms, to compare with the folders the open files turn out to be in.
    const std::string beside = std::filesystem::canonical(dir.path());
    const std::string cache = std::filesystem::canonical(g_get_user_cache_dir());
    const std::string temp = std::filesystem::canonical(tmp);
    const std::string beside_path = dir.file("vase.kavelstrom");
    struct Case {
        const char* name;
        const char* path;
        std::vector<int> failures;
        bool temp_folder_gone;  // from the second fill on
        std::vector<std::string> folders;  // given to the fill, in turn
        std::string error;                 // "" when a file comes back
    };
    // The fallback order is beside the file, then the user cache, then the system temp folder. For
    // example, EDQUOT beside moves on to the cache, EFBIG there moves on to temp, and the third
    // fill succeeds. EIO ends the search at once. A null path starts in temp.
    const Case cases[] = {
        {"filled beside", beside_path.c_str(), {}, false, {beside}, ""},
        {"no space beside", beside_path.c_str(), {ENOSPC}, false, {beside, cache}, ""},
        {"over quota, then too large", beside_path.c_str(), {EDQUOT, EFBIG}, false, {beside, cache, temp}, ""},
        {"no space anywhere", beside_path.c_str(), {ENOSPC, ENOSPC, ENOSPC}, false, {beside, cache, temp},
         "fill 3 failed"},
        {"no space, then no temp folder", beside_path.c_str(), {ENOSPC, ENOSPC}, true, {beside, cache},
         "fill 2 failed"},
        {"another failure", beside_path.c_str(), {EIO}, false, {beside}, "fill 1 failed"},
        {"no path", nullptr, {}, false, {temp}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFill fill{c.failures, {}, {}};
        bool moved_away = false;
        if (c.temp_folder_gone) {
            // At the start of the second call, given still holds one entry. The temp folder is
            // moved away then, so after that fill's ENOSPC no third folder exists and fill 2's
            // error stands.
            fill.before_each = [&] {
                if (fill.given.size() == 1)
                    moved_away = rename(tmp.c_str(), away.c_str()) == 0;
            };
        }
        kv_error_clear();
        kv::FilePtr file(kv_platform_create_temp_file_near(c.path, 4, scripted_fill, &fill));
        ASSERT_EQ(moved_away, c.temp_folder_gone);
        // The temp folder is restored only when it was moved, before the other checks run.
        ASSERT_TRUE(!moved_away || rename(away.c_str(), tmp.c_str()) == 0);
        std::vector<std::string> folders;
        for (const auto& [folder, size] : fill.given) {
            folders.push_back(folder);
            // Every attempt gets a fresh empty file rather than one a failed fill wrote to.
            EXPECT_EQ(size, 0) << folder;
        }
        EXPECT_EQ(folders, c.folders);
        if (c.error.empty()) {
            ASSERT_NE(file, nullptr) << kv_error_get();
            EXPECT_EQ(kvtest::folder_of_open_file(file.get()), c.folders.back());
        } else {
            EXPECT_EQ(file, nullptr);
            EXPECT_EQ(kv_error_get(), c.error);
        }
        // The files given up are closed and were never named.
        file.reset();
        for (const std::string& folder : {beside, cache, temp})
            EXPECT_EQ(kvtest::open_files_in(folder), std::vector<std::string>{}) << folder;
        // Nothing is left by name beside the target file, whether the fill succeeded there or not.
        EXPECT_EQ(kvtest::folder_entries(beside), std::vector<std::string>{});
    }
}

class PrivateTempFolder : public Platform {
protected:
    void SetUp() override
    {
        Platform::SetUp();
        // XDG_RUNTIME_DIR is saved because one test unsets it; TearDown puts it back.
        runtime_ = g_getenv("XDG_RUNTIME_DIR");
        expected_ = runtime_ + "/kavelstrom";
        // Each test starts with no folder at the expected path.
        std::filesystem::remove_all(expected_);
    }
    void TearDown() override
    {
        g_setenv("XDG_RUNTIME_DIR", runtime_.c_str(), TRUE);
        std::error_code ec;
        std::filesystem::remove_all(expected_, ec);
        Platform::TearDown();
    }

    // A refusal returns null together with the exact message naming the folder.
    void expect_refused()
    {
        EXPECT_EQ(kv_platform_get_temp_files_folder_path(), nullptr);
        EXPECT_EQ(std::string(kv_error_get()),
                  "Couldn't get system temp path.\n\nThe folder " + expected_ +
                      " is not a private folder of the current user.");
    }

    std::string runtime_;
    std::string expected_;
};

TEST_F(PrivateTempFolder, IsCreatedPrivateInTheRuntimeFolder)
{
    EXPECT_EQ(take(kv_platform_get_temp_files_folder_path()), expected_);
    struct stat st;
    // lstat does not follow links, so this sees the entry itself.
    ASSERT_EQ(lstat(expected_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    // Asking again finds the same folder.
    EXPECT_EQ(take(kv_platform_get_temp_files_folder_path()), expected_);

    char name[32];
    // The legacy printout name is "temp", the PID as eight hex digits, then ".odt". For example,
    // PID 4660 gives "/temp00001234.odt".
    g_snprintf(name, sizeof name, "/temp%08x.odt", static_cast<unsigned>(getpid()));
    EXPECT_EQ(take(kv_platform_get_temp_legacy_printout_file_path()), expected_ + name);
}

TEST_F(PrivateTempFolder, RefusesAPlantedLink)
{
    kvtest::TempDir elsewhere;
    ASSERT_EQ(chmod(elsewhere.path().c_str(), 0700), 0);
    // A link is refused even when it points to a 0700 folder of the same user. The printout path
    // then fails too.
    ASSERT_EQ(symlink(elsewhere.path().c_str(), expected_.c_str()), 0);
    expect_refused();
    EXPECT_EQ(kv_platform_get_temp_legacy_printout_file_path(), nullptr);
}

TEST_F(PrivateTempFolder, RefusesAFolderOthersMayUse)
{
    // The mode is set with chmod after mkdir because mkdir's mode is masked by the umask. Both a
    // group-readable and a group-writable mode are refused.
    ASSERT_EQ(mkdir(expected_.c_str(), 0700), 0);
    ASSERT_EQ(chmod(expected_.c_str(), 0755), 0);
    expect_refused();
    ASSERT_EQ(chmod(expected_.c_str(), 0770), 0);
    expect_refused();
}

TEST_F(PrivateTempFolder, RefusesAFileInItsPlace)
{
    // A regular file sitting where the folder should be.
    kvtest::write_file(expected_, "");
    expect_refused();
}

TEST_F(PrivateTempFolder, RefusesAFolderOfAnotherUser)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a folder away";
    ASSERT_EQ(mkdir(expected_.c_str(), 0700), 0);
    // Only root can change the owner; the ids given differ from the test's own.
    ASSERT_EQ(chown(expected_.c_str(), 65534, 65534), 0);
    expect_refused();
}

TEST_F(PrivateTempFolder, FallsBackToTheSystemTempFolder)
{
    g_unsetenv("XDG_RUNTIME_DIR");
    // Without a runtime folder, the folder becomes the system temp folder plus a suffix with the
    // effective uid, for example "-1000" for uid 1000. TearDown does not remove this path, so the
    // test removes it itself.
    std::string fallback = std::string(g_get_tmp_dir()) + "/kavelstrom-" + std::to_string(geteuid());
    EXPECT_EQ(take(kv_platform_get_temp_files_folder_path()), fallback);
    struct stat st;
    ASSERT_EQ(lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    std::filesystem::remove_all(fallback);
}

// Program and user folders, file identity

TEST_F(Platform, InstallFolderHoldsTheRunningProgram)
{
    std::string folder = take(kv_platform_get_install_folder_path());
    ASSERT_TRUE(g_path_is_absolute(folder.c_str())) << folder;
    EXPECT_NE(folder.back(), '/');
    // The program's short name is joined to the folder and compared by identity with the running
    // executable.
    std::string program = folder + "/" + program_invocation_short_name;
    EXPECT_EQ(kv_platform_compare_file_system_paths(program.c_str(), "/proc/self/exe"), 1);
}

TEST_F(Platform, DocumentsFolderFallsBackToHome)
{
    std::string documents = take(kv_platform_get_documents_folder_path());
    // The special documents folder may be unset; the function is then expected to return home.
    const char* special = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    EXPECT_EQ(documents, special ? special : g_get_home_dir());
}

TEST_F(Platform, CompareFileSystemPathsByIdentity)
{
    kvtest::TempDir dir;
    kvtest::write_file(dir.file("a"), "same bytes");
    kvtest::write_file(dir.file("b"), "same bytes");
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir.file("a").c_str(), dir.file("link").c_str()), 0);
    ASSERT_EQ(link(dir.file("a").c_str(), dir.file("hard").c_str()), 0);

    auto same = [&](const std::string& x, const std::string& y) {
        // Returns 1 for the same file reached by a symlink, a hard link, "..", or a doubled
        // trailing slash. Equal bytes in different files, or missing paths, give 0 and write no
        // message.
        return kv_platform_compare_file_system_paths(dir.file(x).c_str(), dir.file(y).c_str());
    };
    kv_error_set("untouched");
    EXPECT_EQ(same("a", "a"), 1);
    EXPECT_EQ(same("a", "link"), 1);
    EXPECT_EQ(same("a", "hard"), 1);
    EXPECT_EQ(same("a", "sub/../a"), 1);
    EXPECT_EQ(same("sub", "sub//"), 1);
    EXPECT_EQ(same("a", "b"), 0);
    EXPECT_EQ(same("missing", "missing"), 0);
    EXPECT_EQ(same("a", "missing"), 0);
    EXPECT_STREQ(kv_error_get(), "untouched");
}

// Free disk space

TEST(DiskSpace, ThresholdsForLegacyAndOtherPrinting)
{
    // The second argument selects legacy printing. Legacy printing needs 150000000 bytes and other
    // printing 200000000, both counted inclusively; zero is never enough.
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(150000000, 1), 1);
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(150000000, 0), 0);
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(149999999, 1), 0);
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(199999999, 0), 0);
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(200000000, 0), 1);
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(G_GUINT64_CONSTANT(1) << 40, 0), 1);
    EXPECT_EQ(kv_platform_is_free_disk_space_enough_for_printing(0, 1), 0);
}

TEST(DiskSpace, SpaceThatCannotBeAskedForCountsAsEnough)
{
    kv_error_set("untouched");
    // Free space that cannot be found out counts as enough and writes no message.
    EXPECT_EQ(kv_platform_has_enough_disk_space_for_printing_in_folder("/no/such/folder", 0), 1);
    EXPECT_STREQ(kv_error_get(), "untouched");
    kv_error_clear();
}

TEST(DiskSpace, TooLittleSpaceInTheFolderIsReported)
{
    // Nothing can be written to /proc: it has no free space.
    kv_error_clear();
    EXPECT_EQ(kv_platform_has_enough_disk_space_for_printing_in_folder("/proc", 1), 0);
    EXPECT_STREQ(kv_error_get(), "There is not enough disk space on this computer.");
    kv_error_clear();
}

// Registry strings

class Registry : public Platform {
protected:
    static constexpr const char* key = "Software\\Kavelstrom";

    void SetUp() override
    {
        Platform::SetUp();
        std::filesystem::remove_all(folder());
    }
    static std::string folder() { return std::string(g_get_user_config_dir()) + "/kavelstrom"; }
    static std::string file() { return folder() + "/registry.ini"; }

    static std::string read(const char* k, const char* name)
    {
        // The pointer starts as a non-null junk value, so a missing value must be written back as
        // null for "<NULL>" to appear.
        char* text = reinterpret_cast<char*>(1);
        int ok = kv_platform_read_string_from_registry(&text, k, name);
        EXPECT_EQ(ok, 1) << kv_error_get();
        // "<FAILED>" stays distinct from "<NULL>" so a read failure cannot pass as a missing
        // value.
        return ok ? take(text) : "<FAILED>";
    }
};

TEST_F(Registry, MissingValuesReadAsNull)
{
    // A missing file, a missing name in an existing key, and a missing key all read as null.
    EXPECT_EQ(read(key, "WorkspaceFolderPath"), "<NULL>");
    ASSERT_EQ(kv_platform_write_string_to_registry(key, "Other", "x"), 1) << kv_error_get();
    EXPECT_EQ(read(key, "WorkspaceFolderPath"), "<NULL>");
    EXPECT_EQ(read("Software\\Elsewhere", "Other"), "<NULL>");
}

TEST_F(Registry, ValuesRoundTripByteForByte)
{
    // The values cover what an ini file treats specially: an empty value, edge blanks,
    // backslashes, quotes, '=', '#', ';', brackets, newline, tab, CR and multi-byte UTF-8.
    const char* values[] = {
        "/home/user/Kavelstrom Workspace",
        "",
        "  leading and trailing blanks  ",
        "caf\xc3\xa9 \xe2\x9c\x93 \\backslash\\ \"quotes\" = # ; [x]",
        "line one\nline two\ttab\r",
    };
    for (const char* value : values) {
        SCOPED_TRACE(value);
        ASSERT_EQ(kv_platform_write_string_to_registry(key, "WorkspaceFolderPath", value), 1) << kv_error_get();
        EXPECT_EQ(read(key, "WorkspaceFolderPath"), value);
    }
    struct stat st;
    ASSERT_EQ(stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // Nothing but the file and its lock is left beside it.
    std::vector<std::string> names;
    // A write must leave no temporary files beside the registry file, only the file and its lock.
    for (const auto& entry : std::filesystem::directory_iterator(folder()))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"registry.ini", "registry.lock"}));
}

TEST_F(Registry, DeleteRemovesOnlyThatValue)
{
    ASSERT_EQ(kv_platform_write_string_to_registry(key, "A", "1"), 1);
    ASSERT_EQ(kv_platform_write_string_to_registry(key, "B", "2"), 1);
    ASSERT_EQ(kv_platform_write_string_to_registry("Software\\Other", "A", "3"), 1);
    // Deleting one name keeps other names in the key, and the same name in other keys.
    EXPECT_EQ(kv_platform_delete_value_in_registry(key, "A"), 1) << kv_error_get();
    EXPECT_EQ(read(key, "A"), "<NULL>");
    EXPECT_EQ(read(key, "B"), "2");
    EXPECT_EQ(read("Software\\Other", "A"), "3");

    kv_error_set("untouched");
    // Deleting an absent name or key succeeds silently.
    EXPECT_EQ(kv_platform_delete_value_in_registry(key, "A"), 1);
    EXPECT_EQ(kv_platform_delete_value_in_registry("Software\\None", "A"), 1);
    EXPECT_STREQ(kv_error_get(), "untouched");
}

TEST_F(Registry, DeleteWithoutAnyFileSucceeds)
{
    EXPECT_EQ(kv_platform_delete_value_in_registry(key, "A"), 1) << kv_error_get();
    // Deleting never creates the file.
    EXPECT_FALSE(kvtest::file_exists(file()));
}

TEST_F(Registry, AValueSurvivesAnotherProcessWriting)
{
    ASSERT_EQ(kv_platform_write_string_to_registry(key, "Mine", "parent"), 1);
    // The child writes to the same file. Each process must reread it before writing, so the
    // parent's earlier value and the child's values all survive. The parent's later write must not
    // bring back a stale copy.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int ok = kv_platform_write_string_to_registry(key, "Theirs", "child") &&
                 kv_platform_write_string_to_registry("Software\\Child", "Mine", "child");
        // _exit leaves out the parent's test-framework cleanup in the child.
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read(key, "Mine"), "parent");
    EXPECT_EQ(read(key, "Theirs"), "child");
    EXPECT_EQ(read("Software\\Child", "Mine"), "child");

    ASSERT_EQ(kv_platform_write_string_to_registry(key, "Later", "parent again"), 1);
    EXPECT_EQ(read(key, "Theirs"), "child");
}

TEST_F(Registry, ALockThatCannotBeTakenIsReported)
{
    ASSERT_EQ(kv_platform_write_string_to_registry(key, "A", "1"), 1);
    std::string lock = folder() + "/registry.lock";
    ASSERT_EQ(unlink(lock.c_str()), 0);
    // A folder in the lock's place makes opening the lock fail with EISDIR. Writing and deleting
    // report it with different prefixes, and reading still returns the stored value.
    ASSERT_EQ(mkdir(lock.c_str(), 0700), 0);

    EXPECT_EQ(kv_platform_write_string_to_registry(key, "A", "2"), 0);
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("Error creating/opening key in the Windows registry.", EISDIR));
    EXPECT_EQ(kv_platform_delete_value_in_registry(key, "A"), 0);
    EXPECT_EQ(kv_error_get(), kvtest::errno_message("Error opening key in the Windows registry.", EISDIR));
    EXPECT_EQ(read(key, "A"), "1");
}

TEST_F(Registry, NamesTheFileCannotHoldAreRefused)
{
    // Refused here are an empty key, brackets or a newline in the key, and an empty name. Also
    // refused are a name with '=', a leading '#' or blank, a '[', or a trailing newline. Each
    // failure starts with the same prefix.
    const std::pair<const char*, const char*> cases[] = {
        {"", "A"}, {"Key[1]", "A"}, {"Key\nX", "A"}, {key, ""}, {key, "A=B"}, {key, "#A"},
        {key, " A"}, {key, "A["}, {key, "A\n"},
    };
    for (auto [k, name] : cases) {
        SCOPED_TRACE(std::string(k) + "/" + name);
        EXPECT_EQ(kv_platform_write_string_to_registry(k, name, "x"), 0);
        EXPECT_EQ(std::string(kv_error_get()).rfind("Error creating/opening key in the Windows registry.\n\n", 0), 0u)
            << kv_error_get();
    }
    EXPECT_EQ(kv_platform_write_string_to_registry(key, "A", "bad\xff"), 0);
    // Invalid UTF-8 in a value is refused with the storing prefix.
    EXPECT_STREQ(kv_error_get(), "Error storing value in the Windows registry.\n\nInvalid UTF-8 text.");
}

TEST_F(Registry, BrokenFilesAreReported)
{
    ASSERT_EQ(g_mkdir_with_parents(folder().c_str(), 0700), 0);
    // A file with no group line fails to parse. The output pointer stays null, and a write refuses
    // to replace the broken file, leaving its bytes as they were.
    kvtest::write_file(file(), "no group line\n");
    char* text = nullptr;
    EXPECT_EQ(kv_platform_read_string_from_registry(&text, key, "A"), 0);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Error opening key in the Windows registry.\n\nGError ", 0), 0u)
        << kv_error_get();
    EXPECT_EQ(kv_platform_write_string_to_registry(key, "A", "x"), 0);
    EXPECT_EQ(kvtest::read_file(file()), "no group line\n");

    // The raw byte 0xE9 is not valid UTF-8, so the value fails with the UTF-16 parsing prefix.
    kvtest::write_file(file(), "[Software\\Kavelstrom]\nA=caf\xe9\n");
    EXPECT_EQ(kv_platform_read_string_from_registry(&text, key, "A"), 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Error parsing UTF-16 value from the Windows registry.\n\nGError ", 0), 0u)
        << kv_error_get();

    // A value ending in a lone backslash is an unfinished escape and fails with the value parsing
    // prefix.
    kvtest::write_file(file(), "[Software\\Kavelstrom]\nA=ends in an escape \\\n");
    EXPECT_EQ(kv_platform_read_string_from_registry(&text, key, "A"), 0);
    EXPECT_EQ(std::string(kv_error_get()).rfind("Error parsing value in the Windows registry.\n\nGError ", 0), 0u)
        << kv_error_get();
}

}  // namespace
