/*
 * Runs saves through the atomic-file interface under real permission setups: two users sharing a
 * set-group-ID folder, and a process whose access checks are denied by a seccomp filter. Each
 * scenario runs in a forked child, so user switches and the filter stay out of the test runner.
 * The parent then inspects inodes, owners, modes, content and folder entries. The expectations are
 * checked for plain commits and for commits with a backup, and the shared-folder scenario also for
 * named and unnamed temporary files.
 */
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "support/other_users.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The chain text of a save refused because its target was made read-only; both tests expect it for
// the read-only file.
const std::string read_only_refusal = "Cannot open file.\n\nThe file is read-only.";

struct Commit {
    const char* name;
    int (*commit)(KvAtomicFile*);
};
// Both ways to commit a save. The backup one keeps the replaced file at the path plus ".bak".
const Commit commits[] = {
    {"plain", kv_fs_utils_atomic_file_commit},
    {"with backup",
     [](KvAtomicFile* save) {
         return kv_fs_utils_atomic_file_commit_with_backup(save, (std::string(save->path) + ".bak").c_str());
     }},
};

// Saves `bytes` over `path`: "saved" or the error chain.
std::string save(const std::string& path, const char* bytes, const Commit& commit = commits[0])
{
    // The chain is cleared first, so a refusal returns only this save's error text.
    kv_error_clear();
    KvAtomicFile* save = kv_fs_utils_atomic_file_open(path.c_str(), 0666);
    if (save)
        fputs(bytes, save->file);
    // The bytes go through the save's stream. If opening failed, no commit is tried and the open's
    // error is returned; otherwise the commit's own result decides.
    return save && commit.commit(save) ? "saved" : kv_error_get();
}

struct stat status_of(const std::string& path)
{
    // Zero-initialised, so a failed stat, already recorded by the EXPECT, yields zero fields
    // rather than stack contents.
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// Makes every access check of this process (access, faccessat, faccessat2)
// fail with EPERM, as the system-call filter of some sandboxes does; ""
// when the filter is in place, else why not.
std::string deny_access_checks()
{
#if defined(__x86_64__)
    // The audit architecture the filter compares against. Where none is defined it is 0, and the
    // caller gets a reason text instead of a filter.
    const uint32_t native = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const uint32_t native = AUDIT_ARCH_AARCH64;
#else
    const uint32_t native = 0;
#endif
    if (!native)
        return "no filter for this architecture";
    // access is a separate system call only where the header defines its number, so it is listed
    // only there.
    const std::vector<uint32_t> denied = {
#ifdef __NR_access
        __NR_access,
#endif
        __NR_faccessat,
        __NR_faccessat2,
    };
    // n is 2 or 3 here, so it fits the 8-bit jump offsets of classic BPF.
    const auto n = static_cast<uint8_t>(denied.size());
    // Layout: load the architecture; on a mismatch jump n+1 forward, past the number load and the
    // n compares, to ALLOW. Otherwise load the call number. Then come n compares, ALLOW, and the
    // EPERM return. For n = 3 the indices are 0 load, 1 test, 2 load, 3–5 compares, 6 ALLOW, 7
    // EPERM: the mismatch jump lands on 1+1+4 = 6.
    std::vector<sock_filter> program = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        // Another architecture's numbers mean other calls: allowed.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, native, 0, static_cast<uint8_t>(n + 1)),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    for (uint8_t i = 0; i < n; i++)
        program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, denied[i], static_cast<uint8_t>(n - i), 0));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    // Denied calls return -1 with errno EPERM instead of killing the process, so the library sees
    // a refused check and must carry on.
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)));
    const sock_fprog filter = {static_cast<unsigned short>(program.size()), program.data()};
    // A process must set no-new-privileges before it may install a filter without privilege. The
    // filter then lasts for the rest of the process, which is why only a child installs it.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
        return std::string("cannot install the filter: ") + strerror(errno);
    return "";
}

}  // namespace

// Colleagues share a folder through its group (set-group-ID, umask 022):
// the folder lets one replace a file the other wrote, though the file is
// not the first one's to write; a file its owner made read-only is refused
// and stays as it was, whichever way the save commits.
TEST(FsUtilsPermissions, ASaveReplacesAColleaguesFileInASharedFolderButNotOneMadeReadOnly)
{
    // Saving as two different users needs root to switch the user and group IDs in the children.
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as two users";
    const kvtest::Colleagues colleagues = kvtest::find_unused_colleague_ids();
    const uid_t writer = colleagues.users[0];
    const uid_t saver = colleagues.users[1];
    for (const Commit& commit : commits) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(commit.name) + (named ? ", named" : ", unnamed"));
            kvtest::TempDir dir;
            const std::string shared = dir.file("shared");
            ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
            ASSERT_EQ(chown(shared.c_str(), 0, colleagues.group), 0);
            // The folder is owned by root and the colleagues' group. Mode 02775 lets the group
            // create and replace entries, and makes new files inherit that group.
            ASSERT_EQ(chmod(shared.c_str(), 02775), 0);

            const kvtest::ChildRun written = kvtest::run_as_user_in(writer, colleagues.group, shared, [] {
                // With umask 022 the saves come out 0644, so the group may write the folder but
                // not the other user's files.
                umask(022);
                for (const char* name : {"writable", "read-only"}) {
                    if (save(name, "first") != "saved")
                        return std::string(kv_error_get());
                }
                // The owner makes the second file read-only only after both saves, so it starts
                // out writable like the first.
                return std::string(chmod("read-only", 0444) == 0 ? "written" : strerror(errno));
            });
            ASSERT_EQ(written.result, "written");
            const struct stat writable = status_of(shared + "/writable");
            const struct stat read_only = status_of(shared + "/read-only");
            ASSERT_EQ(writable.st_uid, writer);
            ASSERT_EQ(writable.st_gid, colleagues.group);
            ASSERT_EQ(writable.st_mode & 07777, 0644u);

            const kvtest::ChildRun run = kvtest::run_as_user_in(
                saver, colleagues.group, shared,
                [&] {
                    umask(022);
                    // The choice of named or unnamed temporary files applies in this child process
                    // only.
                    kv_fs_utils_use_unnamed_temp_files(!named);
                    // Both saves run in the same child, and their results are joined with "|" so
                    // one string comparison checks both.
                    return save("writable", "second", commit) + "|" + save("read-only", "second", commit);
                },
                30);
            EXPECT_EQ(run.result, "saved|" + read_only_refusal);

            EXPECT_EQ(kvtest::read_file(shared + "/writable"), "second");
            const struct stat replaced = status_of(shared + "/writable");
            // A new inode, owned by the saver with the shared group, shows that the save replaced
            // the colleague's file rather than writing into it; the mode is still 0644.
            EXPECT_NE(replaced.st_ino, writable.st_ino);
            EXPECT_EQ(replaced.st_uid, saver);
            EXPECT_EQ(replaced.st_gid, colleagues.group);
            EXPECT_EQ(replaced.st_mode & 07777, 0644u);

            EXPECT_EQ(kvtest::read_file(shared + "/read-only"), "first");
            const struct stat kept = status_of(shared + "/read-only");
            // Same inode, owner and mode: the refused save left the read-only file untouched.
            EXPECT_EQ(kept.st_ino, read_only.st_ino);
            EXPECT_EQ(kept.st_uid, writer);
            EXPECT_EQ(kept.st_mode & 07777, 0444u);

            std::vector<std::string> entries = {"read-only", "writable"};
            // Only the backup commit keeps the replaced writable file, as writable.bak with the
            // first content; the refused save makes no backup.
            if (commit.commit != kv_fs_utils_atomic_file_commit) {
                entries.push_back("writable.bak");
                EXPECT_EQ(kvtest::read_file(shared + "/writable.bak"), "first");
            }
            // The exact entry list shows no temporary file remains from either save.
            EXPECT_EQ(kvtest::folder_entries(shared), entries);
        }
    }
}

// Some sandboxes answer EPERM to every access check: saves go on, and the
// mode alone still refuses a file made read-only, also to root.
TEST(FsUtilsPermissions, AccessChecksDeniedByASandboxDoNotStopSaves)
{
    kvtest::TempDir dir;
    const std::string writable = dir.file("writable");
    const std::string read_only = dir.file("read-only");
    kvtest::write_file(writable, "first");
    kvtest::write_file(read_only, "first");
    ASSERT_EQ(chmod(writable.c_str(), 0644), 0);
    ASSERT_EQ(chmod(read_only.c_str(), 0444), 0);
    const ino_t read_only_inode = status_of(read_only).st_ino;

    const kvtest::ChildRun run = kvtest::run_in_child(
        [&] {
            // Installed in the child only, after the sanitizers' start-up.
            if (std::string failure = deny_access_checks(); !failure.empty())
                return failure;
            // Before saving, the filter is confirmed: both checks must fail, and errno, last set
            // by faccessat, must be EPERM.
            if (access(".", F_OK) == 0 || faccessat(AT_FDCWD, ".", W_OK, AT_EACCESS) == 0 || errno != EPERM)
                return std::string("access checks still answer");
            // Both saves run with every access check refused. The read-only file is still refused
            // from its mode bits alone, even when the child runs as root.
            return save(writable, "second") + "|" + save(read_only, "second");
        },
        30);
    EXPECT_EQ(run.result, "saved|" + read_only_refusal);

    EXPECT_EQ(kvtest::read_file(writable), "second");
    EXPECT_EQ(status_of(writable).st_mode & 07777, 0644u);
    EXPECT_EQ(kvtest::read_file(read_only), "first");
    // Same inode and mode: the read-only file was never replaced.
    EXPECT_EQ(status_of(read_only).st_ino, read_only_inode);
    EXPECT_EQ(status_of(read_only).st_mode & 07777, 0444u);
    // No temporary file remains beside the two files.
    EXPECT_EQ(kvtest::folder_entries(dir.path()), (std::vector<std::string>{"read-only", "writable"}));
}
