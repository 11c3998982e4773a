#pragma once

#include "support/byte_writer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace kvtest {

// A returned text as a std::string, "<NULL>" for NULL; `take` also frees it
// with g_free.
std::string take(char* text);
std::string or_null(const char* text);

// A fresh folder under $TMPDIR, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // The path of an entry of the folder.
    std::string file(std::string_view name) const;

private:
    std::string path_;
};

// Sets or unsets an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char* name, const char* value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Writes of this process beyond `limit` bytes into a file fail with EFBIG
// (SIGXFSZ ignored) for one scope: a full disk, for the writers.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    uint64_t old_current_ = 0;
    uint64_t old_maximum_ = 0;
    void (*old_handler_)(int) = nullptr;
};

// For a test run as root: drops the capabilities that let root write into
// read-only folders, so that folder permissions apply, for one scope.
class WithoutAccessOverride {
public:
    WithoutAccessOverride();
    ~WithoutAccessOverride();
    WithoutAccessOverride(const WithoutAccessOverride&) = delete;
    WithoutAccessOverride& operator=(const WithoutAccessOverride&) = delete;

private:
    uint32_t saved_[6]{};  // the two capability data words sets
    bool dropped_ = false;
};

// The allocations made while the watch lives, seen through
// AddressSanitizer's allocation hook: a decoder that sizes a buffer from a
// length in its input before reading the bytes shows in the largest one,
// work that grows with the square of the input in the total. available()
// is false in a build without the sanitizer.
class AllocationWatch {
public:
    AllocationWatch();
    ~AllocationWatch();
    AllocationWatch(const AllocationWatch&) = delete;
    AllocationWatch& operator=(const AllocationWatch&) = delete;

    static bool available();
    size_t largest() const;
    size_t total() const;
};

// Runs `work` in a forked child and hands back the text it returned and how
// far the child's peak resident size rose above its size at the start, so
// that work that may take gigabytes never grows this process. A child that
// does not exit normally is a test failure; with a time limit, so is one
// still working after that many seconds (it is stopped), so that work that
// may hang fails the test instead.
struct ChildRun {
    std::string result;
    size_t peak_growth = 0;  // bytes
};
ChildRun run_in_child(const std::function<std::string()>& work, unsigned time_limit_seconds = 0);

// Gives the entry (not followed if it is a link) to a user without
// privileges, "nobody", and its group, for a test run as root, which may
// write anything; nothing to do for a test run as another user.
void give_to_unprivileged_user(const std::string& path);
// run_in_child as user `uid` whose only group is `gid` (for a test run as
// root; else as the test's own user), in `folder`, which the child enters
// before it changes user: paths in the work are relative to it, since the
// folders above may be closed to that user.
ChildRun run_as_user_in(uid_t uid, gid_t gid, const std::string& folder, const std::function<std::string()>& work,
                        unsigned time_limit_seconds = 0);
// run_as_user_in as that user and its group, in `folder` (given to it).
ChildRun run_unprivileged_in(const std::string& folder, const std::function<std::string()>& work,
                             unsigned time_limit_seconds = 0);

// A write lease on a file held by another process, as a file server (Samba
// with kernel oplocks, the NFS server) holds one for its client: an open
// of the file waits until the holder gives it up, which it does
// `hold_ms` after the kernel tells it that someone opens the file, or
// when the holder is destroyed. held() is false when no lease could be
// taken.
class LeaseHolder {
public:
    LeaseHolder(const std::string& path, int hold_ms);
    ~LeaseHolder();
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;
    bool held() const { return held_; }
    // Whether the holder gave the lease up because someone opened the
    // file; waits for the holder to end.
    bool was_broken();

private:
    pid_t pid_ = -1;
    bool held_ = false;
    int status_ = -1;
};

// Whole-file helpers; a failure is reported as a test failure.
std::string read_file(const std::string& path);
void write_file(const std::string& path, std::string_view bytes);
bool file_exists(const std::string& path);
// The names in a folder, hidden ones included, sorted; without "." and "..".
std::vector<std::string> folder_entries(const std::string& path);

// A regular file that opens but cannot be read (EIO), also for root.
inline constexpr char unreadable_file[] = "/proc/self/mem";

// The error chain of a failed system call: the sentence, then the C
// library's text for `code`.
std::string errno_message(const char* sentence, int code);

}  // namespace kvtest
