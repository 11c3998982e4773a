/*
 * Tests the object-file archive: opening its folder, naming files from object IDs, lock files,
 * check-out, check-in and refreshing the entry list. Each test gets a fresh archive folder with a
 * documents folder beside it, and checks file contents and folder listings as well as return
 * values and kv_error texts. An ID becomes a file name by writing some bytes as a backtick plus
 * two hex digits, so "Inv 12/3" is stored as "Inv 12`2f3.kavelstrom" with the lock "Inv
 * 12`2f3.lock". Check-out copies the archive file into a folder and writes the lock. Check-in
 * copies a file back under the ID read from inside it, keeps the replaced copy as ".bak" and keeps
 * or removes the lock. Forked children, a small mounted file system and file-size limits are used
 * to reach races and full disks.
 */
#include "model/archive.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "model/object_file.h"
#include "model/workspace.h"
#include "model_test_helpers.h"
#include "workspace_test_helpers.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

using kvtest::errno_message;
using kvtest::file_exists;
using kvtest::folder_entries;
using kvtest::read_file;
using kvtest::take;
using kvtest::write_file;
using kvtest::write_object_file;
using ArchivePtr = kvtest::Owner<KvArchive, kv_archive_close>;
using WorkspacePtr = kvtest::Owner<KvWorkspace, kv_workspace_close>;
using Names = std::vector<std::string>;

// The exact text of a lock file written by the archive, used to tell its locks from files a test
// wrote itself.
std::string lock_text(const std::string& id)
{
    return "This is the lock file for " + id + "\n\nDelete this file to unlock the object file\n";
}

// An archive folder and a workspace documents folder beside it.
class Archive : public testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directory(folder_);
        std::filesystem::create_directory(documents_);
        archive_.reset(kv_archive_open(folder_.c_str()));
        ASSERT_NE(archive_, nullptr) << kv_error_get();
    }
    void TearDown() override { kv_error_clear(); }

    std::string in_archive(const std::string& name) const { return folder_ + "/" + name; }
    std::string in_documents(const std::string& name) const { return documents_ + "/" + name; }
    int status(const char* id) const { return kv_archive_get_object_file_status(archive_.get(), id); }

    kvtest::TempDir dir_;
    // These members are declared after dir_ and initialize in declaration order, so the temporary
    // folder exists before these paths are built from it.
    std::string folder_ = dir_.file("archive");
    std::string documents_ = dir_.file("documents");
    ArchivePtr archive_;
};

TEST_F(Archive, OpenNeedsAFolderAndEndsItsPathWithOneSeparator)
{
    // Trailing separators collapse to one, so the stored length is the folder path's length plus
    // one.
    ArchivePtr archive(kv_archive_open((folder_ + "///").c_str()));
    ASSERT_NE(archive, nullptr) << kv_error_get();
    EXPECT_EQ(std::string(archive->folder_path), folder_ + "/");
    EXPECT_EQ(archive->folder_path_length, folder_.size() + 1);
    EXPECT_EQ(kv::dlist::count(archive->entries_head), 0);
    EXPECT_EQ(std::string(archive_->folder_path), folder_ + "/");

    // Nothing there: no text of its own.
    kv_error_set("earlier text");
    EXPECT_EQ(kv_archive_open(dir_.file("missing").c_str()), nullptr);
    EXPECT_STREQ(kv_error_get(), "earlier text");

    write_file(dir_.file("file"), "x");
    // A plain file is not a folder, and the error carries the system's reason, ENOTDIR.
    EXPECT_EQ(kv_archive_open(dir_.file("file").c_str()), nullptr);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOTDIR));
    // Closing nullptr must be accepted.
    kv_archive_close(nullptr);
}

TEST_F(Archive, StatusTellsPresenceAndLock)
{
    const char* id = "Inv 12/3";
    // "/" in the ID becomes "`2f" in the file name, so an ID cannot reach into another folder.
    EXPECT_EQ(take(kv_archive_create_object_file_path(archive_.get(), id)), in_archive("Inv 12`2f3.kavelstrom"));
    EXPECT_EQ(status(id), 0);
    // A lock without an object file is nothing.
    write_file(in_archive("Inv 12`2f3.lock"), "");
    EXPECT_EQ(status(id), 0);
    write_object_file(in_archive("Inv 12`2f3.kavelstrom"), id);
    // The status is a set of bits: present, plus locked while a lock file exists beside an object
    // file.
    EXPECT_EQ(status(id), KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED);
    std::filesystem::remove(in_archive("Inv 12`2f3.lock"));
    EXPECT_EQ(status(id), KV_ARCHIVE_OBJECT_FILE_PRESENT);

    // A lock file whose status cannot be asked for counts as a lock.
    ASSERT_EQ(symlink("Inv 12`2f3.lock", in_archive("Inv 12`2f3.lock").c_str()), 0);
    EXPECT_EQ(status(id), KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED);
}

TEST_F(Archive, LockWritesTheLockTextOnceAndUnlockDeletesIt)
{
    // The ID as stored, Latin-1.
    const char* id = "Sk\xe5p 4";
    const std::string lock = in_archive("Sk`e5p 4.lock");
    // A return of 1 means this call took the lock, and the lock file holds lock_text for the ID as
    // stored.
    ASSERT_EQ(kv_archive_lock_object_file(archive_.get(), id), 1) << kv_error_get();
    EXPECT_EQ(read_file(lock), lock_text("Sk\xe5p 4"));

    // Someone holds it: a second lock fails and changes nothing.
    write_file(lock, "held by someone");
    EXPECT_EQ(kv_archive_lock_object_file(archive_.get(), id), 0);
    // The failure is reported as a rename refused with EEXIST, and the lock someone else wrote is
    // kept unchanged.
    EXPECT_EQ(kv_error_get(), errno_message("Cannot rename file/folder.", EEXIST));
    EXPECT_EQ(read_file(lock), "held by someone");
    // No temporary file is left beside the held lock.
    EXPECT_EQ(folder_entries(folder_), Names{"Sk`e5p 4.lock"});

    EXPECT_EQ(kv_archive_unlock_object_file(archive_.get(), id), 1) << kv_error_get();
    EXPECT_FALSE(file_exists(lock));
    // Unlocking an ID that has no lock file still returns 1.
    EXPECT_EQ(kv_archive_unlock_object_file(archive_.get(), id), 1);
}

TEST_F(Archive, CheckOutCopiesTheFileAndLocksIt)
{
    // write_object_file returns the bytes it wrote, so the copies can be compared byte for byte.
    const std::string bytes = write_object_file(in_archive("A-1.kavelstrom"), "A-1", {"INV 9"});
    ASSERT_EQ(kv_archive_check_out_object_file(archive_.get(), documents_.c_str(), "A-1"), 1) << kv_error_get();
    EXPECT_EQ(read_file(in_documents("A-1.kavelstrom")), bytes);
    EXPECT_EQ(read_file(in_archive("A-1.lock")), lock_text("A-1"));
    EXPECT_EQ(status("A-1"), KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED);

    // Checked out already: the second check-out fails and copies nothing.
    std::string other = dir_.file("other");
    std::filesystem::create_directory(other);
    // The lock from the first check-out makes the second one fail before any copy, so the other
    // folder stays empty.
    EXPECT_EQ(kv_archive_check_out_object_file(archive_.get(), other.c_str(), "A-1"), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot rename file/folder.", EEXIST));
    EXPECT_EQ(folder_entries(other), Names{});
    EXPECT_EQ(read_file(in_archive("A-1.lock")), lock_text("A-1"));
}

TEST_F(Archive, AFailedCheckOutGivesTheLockBack)
{
    // No such file in the archive.
    EXPECT_EQ(kv_archive_check_out_object_file(archive_.get(), documents_.c_str(), "B"), 0);
    // No lock file remains after the failed check-out.
    EXPECT_EQ(folder_entries(folder_), Names{});
    EXPECT_EQ(folder_entries(documents_), Names{});

    // A destination that cannot be written.
    write_object_file(in_archive("B.kavelstrom"), "B");
    // The destination folder does not exist, so the copy fails after the lock was taken; the
    // status below shows the lock was removed again.
    EXPECT_EQ(kv_archive_check_out_object_file(archive_.get(), dir_.file("missing").c_str(), "B"), 0);
    EXPECT_NE(std::string(kv_error_get()).find(g_strerror(ENOENT)), std::string::npos) << kv_error_get();
    EXPECT_EQ(status("B"), KV_ARCHIVE_OBJECT_FILE_PRESENT);
}

// Of several processes checking out one file at the same moment, exactly
// one gets it.
TEST_F(Archive, ARaceOfCheckOutsHasExactlyOneWinner)
{
    write_object_file(in_archive("Contested.kavelstrom"), "Contested");
    constexpr int takers = 8;
    // The pipe is a start gate: each child blocks reading it until every write end is closed, and
    // all of them then get end-of-file together.
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < takers; i++) {
        std::string destination = dir_.file("taker" + std::to_string(i));
        std::filesystem::create_directory(destination);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // Each child closes its own copy of the write end; otherwise the read would never see
            // end-of-file.
            close(start[1]);
            // A byte read instead of end-of-file is unexpected and exits with 3, which counts as
            // neither a winner nor a loser.
            char go;
            // All wait until the parent lets them go together.
            if (read(start[0], &go, 1) != 0)
                _exit(3);
            // Each child opens its own archive, as a separate program would.
            ArchivePtr archive(kv_archive_open(folder_.c_str()));
            int won = archive && kv_archive_check_out_object_file(archive.get(), destination.c_str(), "Contested");
            archive.reset();
            // _exit leaves the inherited test framework state alone in the child; exit code 0
            // means it won and 1 means it lost.
            _exit(won ? 0 : 1);
        }
        children.push_back(pid);
    }
    // Closing both ends in the parent releases all the children at once.
    close(start[0]);
    close(start[1]);

    int winners = 0;
    int losers = 0;
    for (pid_t pid : children) {
        int wait_status = 0;
        ASSERT_EQ(waitpid(pid, &wait_status, 0), pid);
        ASSERT_TRUE(WIFEXITED(wait_status));
        winners += WEXITSTATUS(wait_status) == 0;
        losers += WEXITSTATUS(wait_status) == 1;
    }
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(losers, takers - 1);
    EXPECT_EQ(read_file(in_archive("Contested.lock")), lock_text("Contested"));
    int copies = 0;
    for (int i = 0; i < takers; i++)
        copies += file_exists(dir_.file("taker" + std::to_string(i)) + "/Contested.kavelstrom");
    EXPECT_EQ(copies, 1);
    // Only the archive copy and one lock remain; no child leaves a temporary file behind.
    EXPECT_EQ(folder_entries(folder_), (Names{"Contested.kavelstrom", "Contested.lock"}));
}

// Check-in

class ArchiveCheckIn : public Archive {
protected:
    // Each check-in test starts from a checked-out "Chair 7": the archive copy, its lock, and an
    // edited copy in documents.
    void SetUp() override
    {
        Archive::SetUp();
        previous_ = write_object_file(in_archive("Chair 7.kavelstrom"), "Chair 7");
        ASSERT_EQ(kv_archive_check_out_object_file(archive_.get(), documents_.c_str(), "Chair 7"), 1);
        // The worked-on copy.
        edited_ = write_object_file(in_documents("Chair 7.kavelstrom"), "Chair 7", {"INV 1", "INV 2"});
    }

    // Returns the archived path, or "<NULL>" on failure; unlock chooses whether the lock is
    // removed after the copy.
    std::string check_in(int unlock)
    {
        // The last argument, when given, receives whether writing the lock failed; these tests
        // pass nullptr.
        return take(kv_archive_check_in_object_file(archive_.get(), in_documents("Chair 7.kavelstrom").c_str(), unlock,
                                                    nullptr));
    }

    std::string previous_;
    std::string edited_;
};

TEST_F(ArchiveCheckIn, WithUnlockTheNewCopyReplacesTheOldWhichBecomesTheBackup)
{
    EXPECT_EQ(check_in(1), in_archive("Chair 7.kavelstrom")) << kv_error_get();
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), edited_);
    // The replaced archive copy is moved to the .bak name.
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom.bak")), previous_);
    EXPECT_EQ(status("Chair 7"), KV_ARCHIVE_OBJECT_FILE_PRESENT);
    // After a check-in with unlock, no lock file is left.
    EXPECT_EQ(folder_entries(folder_), (Names{"Chair 7.kavelstrom", "Chair 7.kavelstrom.bak"}));

    // The next check-in replaces the backup with the copy it replaces.
    const std::string third = write_object_file(in_documents("Chair 7.kavelstrom"), "Chair 7", {"INV 3"});
    EXPECT_EQ(check_in(1), in_archive("Chair 7.kavelstrom")) << kv_error_get();
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), third);
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom.bak")), edited_);
}

TEST_F(ArchiveCheckIn, WithoutUnlockTheFileStaysCheckedOut)
{
    // When the file stays checked out, even an existing lock is rewritten with the standard lock
    // text.
    write_file(in_archive("Chair 7.lock"), "old text");
    EXPECT_EQ(check_in(0), in_archive("Chair 7.kavelstrom")) << kv_error_get();
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), edited_);
    EXPECT_EQ(read_file(in_archive("Chair 7.lock")), lock_text("Chair 7"));
    EXPECT_EQ(status("Chair 7"), KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED);
}

TEST_F(ArchiveCheckIn, TheArchiveNameComesFromTheIdInTheFile)
{
    // A new file under another name: the ID inside names the archive copy,
    // and without a previous copy an old backup stays as it is.
    write_file(in_archive("Table`2f1.kavelstrom.bak"), "left by an interrupted check-in");
    // The name export.kavelstrom plays no part: the ID read from the contents decides the archive
    // name.
    const std::string bytes = write_object_file(dir_.file("export.kavelstrom"), "Table/1");
    EXPECT_EQ(take(kv_archive_check_in_object_file(archive_.get(), dir_.file("export.kavelstrom").c_str(), 0, nullptr)),
              in_archive("Table`2f1.kavelstrom"));
    EXPECT_EQ(read_file(in_archive("Table`2f1.kavelstrom")), bytes);
    EXPECT_EQ(read_file(in_archive("Table`2f1.kavelstrom.bak")), "left by an interrupted check-in");
    // Without unlock, the new archive copy is left locked.
    EXPECT_EQ(read_file(in_archive("Table`2f1.lock")), lock_text("Table/1"));
}

TEST_F(ArchiveCheckIn, AFileThatIsNoObjectFileIsRefused)
{
    write_file(dir_.file("notes.kavelstrom"), "no object file");
    // When the file cannot be read as an object file, nothing in the archive changes, not even the
    // lock.
    EXPECT_EQ(kv_archive_check_in_object_file(archive_.get(), dir_.file("notes.kavelstrom").c_str(), 1, nullptr),
              nullptr);
    EXPECT_STREQ(kv_error_get(), "The file is not a valid object file.");
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), previous_);
    EXPECT_EQ(folder_entries(folder_), (Names{"Chair 7.kavelstrom", "Chair 7.lock"}));
}

TEST_F(ArchiveCheckIn, AFailedCopyLeavesTheArchiveCopyAndItsBackup)
{
    write_file(in_archive("Chair 7.kavelstrom.bak"), "older backup");
    const Names before = folder_entries(folder_);

    // The disk fills up during the copy.
    {
        // Writes are limited to half the copy's size, so the copy fails partway with EFBIG, as
        // checked below; the limit ends with this block.
        kvtest::FileSizeLimit limit(previous_.size() / 2);
        EXPECT_EQ(check_in(1), "<NULL>");
    }
    EXPECT_NE(std::string(kv_error_get()).find(g_strerror(EFBIG)), std::string::npos) << kv_error_get();
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), previous_);
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom.bak")), "older backup");
    EXPECT_EQ(read_file(in_archive("Chair 7.lock")), lock_text("Chair 7"));
    // No temporary file is left behind either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 3);

    // The archive folder is read-only.
    ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
    {
        kvtest::WithoutAccessOverride no_override;
        // Mode 0555 forbids creating files in the archive folder, so the check-in cannot open its
        // new file and fails with EACCES.
        EXPECT_EQ(check_in(1), "<NULL>");
        EXPECT_EQ(kv_error_get(), errno_message("Cannot open file.", EACCES));
    }
    // The folder is made writable again before the reads below and before the temporary folder is
    // removed.
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), previous_);
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom.bak")), "older backup");
    // Neither failure left a file behind or removed one.
    EXPECT_EQ(folder_entries(folder_), before);
}

TEST_F(ArchiveCheckIn, AnArchiveCopyMadeReadOnlyIsNotReplaced)
{
    // A read-only archive copy is not replaced; the check-in refuses with its own read-only
    // message instead of a system error.
    ASSERT_EQ(chmod(in_archive("Chair 7.kavelstrom").c_str(), 0444), 0);
    const Names before = folder_entries(folder_);
    {
        kvtest::WithoutAccessOverride no_override;
        EXPECT_EQ(check_in(1), "<NULL>");
        EXPECT_EQ(std::string(kv_error_get()), "Cannot open file.\n\nThe file is read-only.");
    }
    EXPECT_EQ(read_file(in_archive("Chair 7.kavelstrom")), previous_);
    // The copy's mode is left as it was.
    EXPECT_EQ(std::filesystem::status(in_archive("Chair 7.kavelstrom")).permissions(),
              std::filesystem::perms(0444));
    EXPECT_EQ(folder_entries(folder_), before);
}

TEST(ArchiveCheckInOfItself, LeavesTheFileAndItsBackupAndSetsTheLock)
{
    // An archive opened at the documents folder, under another spelling of
    // its path: the file to check in is already the archive copy.
    kvtest::TempDir dir;
    const std::string documents = dir.file("documents");
    std::filesystem::create_directory(documents);
    // The archive path is a symlink to the documents folder, so both spellings name the same file.
    std::filesystem::create_directory_symlink(documents, dir.file("archive"));
    ArchivePtr archive(kv_archive_open(dir.file("archive").c_str()));
    ASSERT_NE(archive, nullptr) << kv_error_get();
    const std::string path = documents + "/Chair 7.kavelstrom";
    const std::string bytes = write_object_file(path, "Chair 7");
    write_file(path + ".bak", "older backup");

    // With or without unlock, the file is neither copied over itself nor backed up; only the lock
    // follows the unlock flag.
    for (int unlock : {0, 1}) {
        EXPECT_EQ(take(kv_archive_check_in_object_file(archive.get(), path.c_str(), unlock, nullptr)),
                  dir.file("archive") + "/Chair 7.kavelstrom")
            << kv_error_get();
        EXPECT_EQ(read_file(path), bytes) << unlock;
        EXPECT_EQ(read_file(path + ".bak"), "older backup") << unlock;
        EXPECT_EQ(kv_archive_get_object_file_status(archive.get(), "Chair 7"),
                  KV_ARCHIVE_OBJECT_FILE_PRESENT | (unlock ? 0 : KV_ARCHIVE_OBJECT_FILE_LOCKED))
            << unlock;
    }
    // No temporary file or extra backup appears.
    EXPECT_EQ(folder_entries(documents), (Names{"Chair 7.kavelstrom", "Chair 7.kavelstrom.bak"}));
}

// An archive that is full once the copy is in: the copy stays, and the
// check-in tells that the lock file could not be written, and why.
TEST_F(Archive, OnADiskFilledByTheCopyTheCheckInTellsTheLockFailed)
{
    const std::string bytes = write_object_file(in_documents("Chair 7.kavelstrom"), "Chair 7", {"INV 1"});
    // In a child with mounts of its own: a small file system at the archive
    // folder, filled up but for the copy's pages.
    const kvtest::ChildRun run = kvtest::run_in_child(
        [&]() -> std::string {
            // A private mount namespace, with the root first made private so mounts do not
            // propagate out, keeps the tmpfs mount away from the rest of the system.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=256k") != 0)
                return std::string("cannot mount a file system: ") + g_strerror(errno);
            // The filler file grows one page at a time until the small file system reports that it
            // is full.
            kv::Fd filler(open(in_archive("filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
            const std::string page(static_cast<size_t>(sysconf(_SC_PAGESIZE)), 'f');
            off_t filled = 0;
            ssize_t written;
            while ((written = write(filler.get(), page.data(), page.size())) > 0)
                filled += written;
            // A fill loop that stopped on any error other than ENOSPC means the disk was not
            // filled as intended.
            if (errno != ENOSPC)
                return std::string("filling: ") + g_strerror(errno);
            // The pages the copy needs, rounded up. With 4096-byte pages, a 5000-byte copy needs 2
            // pages, so 8192 bytes are cut from the filler.
            const off_t copy_pages = static_cast<off_t>((bytes.size() + page.size() - 1) / page.size());
            if (ftruncate(filler.get(), filled - copy_pages * static_cast<off_t>(page.size())) != 0)
                return std::string("making room: ") + g_strerror(errno);

            kv_error_clear();
            // Starts at -1 so the result shows whether the check-in set it at all.
            int lock_failed = -1;
            const std::string archived = take(kv_archive_check_in_object_file(
                archive_.get(), in_documents("Chair 7.kavelstrom").c_str(), 0, &lock_failed));
            // Every finding travels back as one text and is compared in full below.
            return archived + "\n" + std::to_string(lock_failed) + "\n" + kv_error_get() + "\n" +
                   (read_file(in_archive("Chair 7.kavelstrom")) == bytes ? "copied" : "not copied") + "\n" +
                   (file_exists(in_archive("Chair 7.lock")) ? "locked" : "not locked");
        },
        60);
    // The copy is in and its path is returned, but lock_failed is 1, the error says closing the
    // lock file failed with ENOSPC, and no lock file remains.
    EXPECT_EQ(run.result, in_archive("Chair 7.kavelstrom") + "\n1\n" + errno_message("Cannot close file.", ENOSPC) +
                              "\ncopied\nnot locked");
}

// Hostile object IDs

class HostileIds : public Archive, public testing::WithParamInterface<const char*> {};

TEST_P(HostileIds, PathsStayInsideTheirFolders)
{
    const char* id = GetParam();
    kvtest::StoredWorkspacePath stored_path;
    const std::string root = dir_.file("workspace");
    std::filesystem::create_directory(root);
    // Saves the folder path that kv_workspace_open then opens the workspace from.
    ASSERT_EQ(kv_workspace_save_folder_path(root.c_str()), 1);
    WorkspacePtr workspace(kv_workspace_open());
    ASSERT_NE(workspace, nullptr) << kv_error_get();

    const std::string workspace_path = take(kv_workspace_create_object_file_path(workspace.get(), id));
    const std::string archive_path = take(kv_archive_create_object_file_path(archive_.get(), id));
    // Both generated paths must lie directly in their folder: the part after the separator holds
    // no "/" and is neither "." nor "..".
    for (const auto& [path, folder] : {std::pair{workspace_path, root + "/documents"}, std::pair{archive_path, folder_}}) {
        const std::string name = path.substr(folder.size() + 1);
        EXPECT_EQ(path.substr(0, folder.size() + 1), folder + "/") << path;
        EXPECT_EQ(name.find('/'), std::string::npos) << path;
        EXPECT_TRUE(name != "." && name != "..") << path;
        // The name gives the ID back (a name that is only the extension
        // gives none).
        EXPECT_EQ(take(kv_object_file_extract_object_id_from_fat_safe_file_name(name.c_str(), KV_FILE_TYPE_OBJECT_FILE)),
                  *id ? id : "<NULL>");
    }

    // An object file with that ID goes into the archive, out to the
    // workspace and back; nothing appears anywhere else.
    write_object_file(dir_.file("incoming"), id);
    // The object goes in with unlock, out to the workspace's documents folder, and back in without
    // unlock.
    EXPECT_EQ(take(kv_archive_check_in_object_file(archive_.get(), dir_.file("incoming").c_str(), 1, nullptr)),
              archive_path)
        << kv_error_get();
    ASSERT_EQ(kv_archive_check_out_object_file(archive_.get(), workspace->documents_folder_path, id), 1)
        << kv_error_get();
    EXPECT_EQ(kv_workspace_get_object_file_status(workspace.get(), id), KV_WORKSPACE_OBJECT_FILE_PRESENT);
    EXPECT_EQ(kv_archive_get_object_file_status(archive_.get(), id),
              KV_ARCHIVE_OBJECT_FILE_PRESENT | KV_ARCHIVE_OBJECT_FILE_LOCKED);
    EXPECT_EQ(take(kv_archive_check_in_object_file(archive_.get(), workspace_path.c_str(), 0, nullptr)), archive_path);

    // The temporary folder holds only what the test made, so no ID led to a file outside its
    // folder.
    EXPECT_EQ(folder_entries(dir_.path()), (Names{"archive", "documents", "incoming", "workspace"}));
    EXPECT_EQ(folder_entries(root), (Names{"codesets", "documents", "layouts", "templates"}));
    // The documents folder holds exactly the one checked-out copy.
    EXPECT_EQ(folder_entries(root + "/documents").size(), 1u);
    // The archive holds the copy, its .bak and the lock left by the last check-in, which was made
    // without unlock.
    EXPECT_EQ(folder_entries(folder_).size(), 3u);
}

// The IDs include path parts, the empty ID, bare dots, an absolute path, text that looks like an
// escape already, a backslash, raw bytes, and a name that is only the extension.
INSTANTIATE_TEST_SUITE_P(Ids, HostileIds,
                         testing::Values("../x", "a/b", "..", ".", "", "/etc/passwd", "../../escape", "`2f", "a\\b",
                                         "\xff/\x01", ".kavelstrom"));

// Refreshing

class ArchiveRefresh : public Archive {
protected:
    // All three archive callbacks feed one event list, where each event is recorded as its kind
    // followed by the ID and lock state.
    void SetUp() override
    {
        Archive::SetUp();
        archive_->added_callback = Events::added;
        archive_->added_user_data = &events_;
        archive_->lock_changed_callback = Events::changed;
        archive_->lock_changed_user_data = &events_;
        archive_->removed_callback = Events::removed;
        archive_->removed_user_data = &events_;
    }

    using Events = kvtest::ListEvents<KvArchiveEntry>;
    static std::string describe(const KvArchiveEntry* entry)
    {
        return std::string(entry->id) + " " + std::to_string(entry->locked);
    }

    Names refresh()
    {
        return events_.of_refresh(kv_archive_refresh, archive_.get());
    }

    // Lists the archive's entries in list order, each as its file name and lock state.
    Names listed() const
    {
        Names names;
        KV_DLIST_FOR(entry, archive_->entries_head)
            names.push_back(std::string(entry->file_name) + " " + std::to_string(entry->locked));
        return names;
    }

    Events events_{describe};
};

TEST_F(ArchiveRefresh, ReportsFilesAndTheirLocks)
{
    write_object_file(in_archive("B.kavelstrom"), "B");
    write_object_file(in_archive("A`2f1.kavelstrom"), "A/1");
    write_file(in_archive("B.lock"), lock_text("B"));
    // Not object files of the archive.
    write_file(in_archive("A`2f1.kavelstrom.bak"), "backup");
    write_file(in_archive("C.KAVELSTROM"), "other case");
    write_file(in_archive("bad^.kavelstrom"), "no FAT-safe name");
    write_file(in_archive("notes.txt"), "notes");

    // Only the two object files count; the backup, the upper-case extension, the name that is not
    // FAT-safe and the text file are skipped.
    EXPECT_EQ(refresh(), (Names{"added A/1 0", "added B 1"}));
    EXPECT_EQ(listed(), (Names{"A`2f1.kavelstrom 0", "B.kavelstrom 1"}));
    // A second refresh with nothing changed reports no events.
    EXPECT_EQ(refresh(), Names{});

    ASSERT_EQ(kv_archive_lock_object_file(archive_.get(), "A/1"), 1);
    ASSERT_EQ(kv_archive_unlock_object_file(archive_.get(), "B"), 1);
    EXPECT_EQ(refresh(), (Names{"changed A/1 1", "changed B 0"}));

    // A lock whose status cannot be asked for counts as a lock.
    ASSERT_EQ(symlink("B.lock", in_archive("B.lock").c_str()), 0);
    EXPECT_EQ(refresh(), (Names{"changed B 1"}));

    std::filesystem::remove(in_archive("A`2f1.kavelstrom"));
    write_object_file(in_archive("0.kavelstrom"), "0");
    // The list stays ordered by file name, so "0" comes before "B".
    EXPECT_EQ(refresh(), (Names{"added 0 0", "removed A/1 1"}));
    EXPECT_EQ(listed(), (Names{"0.kavelstrom 0", "B.kavelstrom 1"}));
}

TEST_F(ArchiveRefresh, PipesAndFoldersAreNotListed)
{
    write_object_file(in_archive("A.kavelstrom"), "A");
    // Only regular files count: a pipe, a symlink to that pipe and a folder, each named like an
    // object file, are all left out.
    ASSERT_EQ(mkfifo(in_archive("B.kavelstrom").c_str(), 0600), 0);
    ASSERT_EQ(symlink("B.kavelstrom", in_archive("C.kavelstrom").c_str()), 0);
    ASSERT_EQ(mkdir(in_archive("D.kavelstrom").c_str(), 0700), 0);
    EXPECT_EQ(refresh(), (Names{"added A 0"}));
    EXPECT_EQ(listed(), (Names{"A.kavelstrom 0"}));
}

// Files added, removed and renamed between refreshes, to names before,
// between and after the listed ones (in byte order: upper case, "`",
// lower case; a UTF-8 name is no FAT-safe name). Each step lists the renames (from, to; an empty from
// adds, an empty to removes) and the lock files written, then the events
// of the refresh and the list after it.
struct RefreshStep {
    std::vector<std::pair<std::string, std::string>> renames;
    Names locks;
    Names events;
    Names listed;
};

TEST_F(ArchiveRefresh, FollowsAddedRemovedAndRenamedFiles)
{
    // Step two changes nothing and gives no events. The raw UTF-8 name added in step four is not
    // listed, while its escaped spelling "`e9" is.
    const RefreshStep steps[] = {
        {{{"", "b1"}, {"", "b10"}, {"", "b2"}, {"", "Z"}, {"", "a"}},
         {},
         {"added Z 0", "added a 0", "added b1 0", "added b10 0", "added b2 0"},
         {"Z 0", "a 0", "b1 0", "b10 0", "b2 0"}},
        {{}, {}, {}, {"Z 0", "a 0", "b1 0", "b10 0", "b2 0"}},
        {{{"b10", "c"}, {"b2", "A"}},
         {},
         {"added A 0", "added c 0", "removed b10 0", "removed b2 0"},
         {"A 0", "Z 0", "a 0", "b1 0", "c 0"}},
        {{{"Z", ""}, {"a", ""}, {"", "b0"}, {"", "`e9"}, {"", "\xc3\xa9"}},
         {"b1"},
         {"added \xe9 0", "added b0 0", "changed b1 1", "removed Z 0", "removed a 0"},
         {"A 0", "`e9 0", "b0 0", "b1 1", "c 0"}},
        {{{"A", "a"}, {"`e9", "e"}, {"c", "b00"}},
         {},
         {"added a 0", "added b00 0", "added e 0", "removed A 0", "removed \xe9 0", "removed c 0"},
         {"a 0", "b0 0", "b00 0", "b1 1", "e 0"}},
        {{{"a", ""}, {"b0", ""}, {"b00", ""}, {"b1", ""}, {"e", ""}},
         {},
         {"removed a 0", "removed b0 0", "removed b00 0", "removed b1 1", "removed e 0"},
         {}},
    };
    const std::string extension = ".kavelstrom";
    for (const RefreshStep& step : steps) {
        for (const auto& [from, to] : step.renames) {
            if (from.empty())
                write_file(in_archive(to + extension), "object file");
            else if (to.empty())
                std::filesystem::remove(in_archive(from + extension));
            else
                std::filesystem::rename(in_archive(from + extension), in_archive(to + extension));
        }
        for (const std::string& id : step.locks)
            write_file(in_archive(id + ".lock"), lock_text(id));
        EXPECT_EQ(refresh(), step.events);
        Names expected;
        for (const std::string& line : step.listed)
            expected.push_back(line.substr(0, line.find(' ')) + extension + line.substr(line.find(' ')));
        EXPECT_EQ(listed(), expected);
    }
}

TEST_F(ArchiveRefresh, AnUnlistableFolderLeavesTheListAsItWas)
{
    write_object_file(in_archive("A.kavelstrom"), "A");
    EXPECT_EQ(refresh(), (Names{"added A 0"}));
    std::filesystem::rename(folder_, dir_.file("moved"));
    // Once the folder has moved away, the refresh fails with the open error and the list is left
    // unchanged.
    EXPECT_EQ(kv_archive_refresh(archive_.get()), 0);
    EXPECT_EQ(kv_error_get(), errno_message("Cannot open folder.", ENOENT));
    EXPECT_EQ(events_.take(), Names{});
    EXPECT_EQ(listed(), (Names{"A.kavelstrom 0"}));
    // entries_head->next is the one entry; the list is empty afterwards, so destroying the entry
    // also takes it out of the list.
    kv_archive_entry_destroy(archive_->entries_head->next);
    EXPECT_EQ(listed(), Names{});
}

}  // namespace
