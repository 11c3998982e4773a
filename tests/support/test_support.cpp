/*
 * Test helpers that run in the test process or in forked children. AllocationWatch switches the
 * sanitizer's allocation hooks on and off and reads shared counters. run_in_child forks, runs the
 * work under an alarm, and returns its text along with how much its resident memory grew.
 * run_as_user_in and run_unprivileged_in build on run_in_child. LeaseHolder keeps a child holding
 * a file lease, and the remaining classes change a process-wide setting for their lifetime and
 * restore it in their destructors.
 */
#include "support/test_support.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

// AddressSanitizer's allocation hooks; absent without the sanitizer.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*))
    __attribute__((weak));

namespace kvtest {

namespace {

// These counters are process-wide and shared by every AllocationWatch, so only one watch gives
// meaningful numbers at a time.
std::atomic<bool> watching{false};
std::atomic<size_t> largest_allocation{0};
std::atomic<size_t> total_allocated{0};

// Keeps the largest size with a compare-exchange loop, because hooks may run on several threads. A
// failed exchange reloads seen, so the loop stops once a size at least this large is stored. For
// example, seen 100 and size 300 stores 300.
void on_malloc(const volatile void*, size_t size)
{
    if (!watching.load(std::memory_order_relaxed))
        return;
    total_allocated.fetch_add(size, std::memory_order_relaxed);
    size_t seen = largest_allocation.load(std::memory_order_relaxed);
    while (size > seen && !largest_allocation.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

void on_free(const volatile void*) {}

// The hooks cannot be removed, so they are installed once and switched.
bool install_hooks()
{
    // A static local, so the hooks are installed at most once. The result is false when the weak
    // symbol is absent or when installation returns 0.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks && __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
    return installed;
}

}  // namespace

AllocationWatch::AllocationWatch()
{
    // Both counters are zeroed before watching starts, so a watch reports only allocations made
    // after its construction.
    largest_allocation = 0;
    total_allocated = 0;
    // Without hooks, watching stays false and largest() and total() report 0.
    watching = install_hooks();
}

AllocationWatch::~AllocationWatch()
{
    watching = false;
}

bool AllocationWatch::available()
{
    return install_hooks();
}

size_t AllocationWatch::largest() const
{
    return largest_allocation;
}

size_t AllocationWatch::total() const
{
    return total_allocated;
}

namespace {

// A size line of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0 when absent.
size_t status_size(const char* key)
{
    // The number after the key is in kB, and strtoull skips the spaces before it. For example,
    // "VmRSS:   2048 kB" gives 2097152.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::strtoull(line.c_str() + strlen(key), nullptr, 10) * 1024;
    return 0;
}

// Exits the child with status 2 on a failed write, which the parent then reports as an unfinished
// child.
void write_all(int fd, const std::string& text)
{
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            _exit(2);
        done += static_cast<size_t>(n);
    }
}

}  // namespace

// The child writes the memory growth in bytes, then a newline, then the work's text. The parent
// splits them at the first newline.
ChildRun run_in_child(const std::function<std::string()>& work, unsigned time_limit_seconds)
{
    int channel[2];
    if (pipe(channel) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return {};
    }
    // When fork fails, the parent still reads; it gets end of file once it closes its write end,
    // and then reports a failure.
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The alarm's default action ends the child.
        signal(SIGALRM, SIG_DFL);
        alarm(time_limit_seconds);
        {
            // The peak starts again from the present size ("5" resets it).
            std::ofstream("/proc/self/clear_refs") << "5";
        }
        const size_t start = status_size("VmRSS:");
        const std::string result = work();
        const size_t peak = status_size("VmHWM:");
        // Growth is peak minus start, or 0 when the peak is not above the starting size.
        write_all(channel[1], std::to_string(peak > start ? peak - start : 0) + "\n" + result);
        _exit(0);  // no exit handlers: the parent's tests and checks stay the parent's
    }
    // The parent must close its write end, or read would never see end of file.
    close(channel[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
            ADD_FAILURE() << "the child did not finish its work within " << time_limit_seconds << " s";
        else
            ADD_FAILURE() << "the child did not finish its work";
        return {};
    }
    // For example, "4096\nok" gives the text "ok" and 4096 bytes.
    const size_t end = text.find('\n');
    return {text.substr(end + 1), std::strtoull(text.c_str(), nullptr, 10)};
}

namespace {

constexpr uid_t nobody = 65534;

}  // namespace

void give_to_unprivileged_user(const std::string& path)
{
    // Acts only when running as root; otherwise nothing changes. lchown changes a symlink itself
    // rather than its target.
    if (geteuid() == 0 && lchown(path.c_str(), nobody, nobody) != 0)
        ADD_FAILURE() << "cannot give " << path << " away: " << strerror(errno);
}

ChildRun run_as_user_in(uid_t uid, gid_t gid, const std::string& folder, const std::function<std::string()>& work,
                        unsigned time_limit_seconds)
{
    return run_in_child(
        [&]() -> std::string {
            // Setup errors come back as the work's text, not as test failures. setgroups and
            // setgid run before setuid because a process can no longer change its groups after
            // giving up root.
            if (chdir(folder.c_str()) != 0)
                return std::string("cannot enter the folder: ") + strerror(errno);
            if (geteuid() == 0 && (setgroups(1, &gid) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
                return std::string("cannot become the user: ") + strerror(errno);
            return work();
        },
        time_limit_seconds);
}

ChildRun run_unprivileged_in(const std::string& folder, const std::function<std::string()>& work,
                             unsigned time_limit_seconds)
{
    // The folder goes to nobody first, so that the unprivileged child can work inside it.
    give_to_unprivileged_user(folder);
    return run_as_user_in(nobody, nobody, folder, work, time_limit_seconds);
}

// The child opens the file read-only and takes a write lease, then reports 'y' or 'n' through the
// pipe. It waits up to 30 s for a breaking open, holds the lease hold_ms longer, and exits 0 only
// if the lease was broken; otherwise it exits 3.
LeaseHolder::LeaseHolder(const std::string& path, int hold_ms)
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << strerror(errno);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // The child is killed if the test process dies, so it never outlives the test.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The kernel tells of an open by SIGIO; blocked, it waits to be taken.
        sigset_t notice;
        sigemptyset(&notice);
        sigaddset(&notice, SIGIO);
        // SIGIO is blocked before the lease is taken, so that a lease break stays pending for
        // sigtimedwait instead of running its default action, which ends the process.
        sigprocmask(SIG_BLOCK, &notice, nullptr);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const char answer = fd >= 0 && fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1 || answer != 'y')
            _exit(1);
        const struct timespec limit = {30, 0};
        const bool broken = sigtimedwait(&notice, nullptr, &limit) == SIGIO;
        if (broken) {
            // For example, hold_ms 1500 gives {1, 500000000}.
            const struct timespec hold = {hold_ms / 1000, (hold_ms % 1000) * 1000000L};
            nanosleep(&hold, nullptr);
        }
        fcntl(fd, F_SETLEASE, F_UNLCK);
        _exit(broken ? 0 : 3);
    }
    close(ready[1]);
    char answer = 'n';
    if (pid_ > 0) {
        // If the child exits without writing, read returns 0, answer stays 'n', and held_ is
        // false.
        while (read(ready[0], &answer, 1) < 0 && errno == EINTR) {
        }
    } else {
        ADD_FAILURE() << "fork: " << strerror(errno);
    }
    close(ready[0]);
    held_ = answer == 'y';
}

LeaseHolder::~LeaseHolder()
{
    // status_ below 0 means the child has not been reaped yet, so it is killed and reaped here.
    if (pid_ > 0 && status_ < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

bool LeaseHolder::was_broken()
{
    if (pid_ <= 0)
        return false;
    // The exit status is stored in status_, so later calls reuse it without waiting again.
    if (status_ < 0 && waitpid(pid_, &status_, 0) != pid_)
        return false;
    return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
}

// Takes ownership of a g_malloc'd string and frees it; NULL becomes "<NULL>".
std::string take(char* text)
{
    std::string result = or_null(text);
    g_free(text);
    return result;
}

std::string or_null(const char* text)
{
    return text ? text : "<NULL>";
}

EnvVar::EnvVar(const char* name, const char* value) : name_(name)
{
    // An unset variable is remembered as unset and is unset again on destruction.
    if (const char* old = getenv(name))
        old_ = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

EnvVar::~EnvVar()
{
    if (old_)
        setenv(name_, old_->c_str(), 1);
    else
        unsetenv(name_);
}

FileSizeLimit::FileSizeLimit(uint64_t limit)
{
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    old_current_ = old.rlim_cur;
    old_maximum_ = old.rlim_max;
    // Ignoring SIGXFSZ makes writes past the limit fail with EFBIG instead of killing the process.
    // Only the soft limit is lowered.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = old;
    lowered.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

FileSizeLimit::~FileSizeLimit()
{
    struct rlimit old;
    old.rlim_cur = old_current_;
    old.rlim_max = old_maximum_;
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler_);
}

namespace {

// The two version-3 data records must match the six 32-bit words of saved_ that the memcpy calls
// fill.
static_assert(sizeof(__user_cap_data_struct[2]) == sizeof(uint32_t[6]));

__user_cap_header_struct capability_header()
{
    return {_LINUX_CAPABILITY_VERSION_3, 0};
}

}  // namespace

WithoutAccessOverride::WithoutAccessOverride()
{
    __user_cap_header_struct header = capability_header();
    __user_cap_data_struct saved[2]{};
    if (syscall(SYS_capget, &header, saved) != 0) {
        ADD_FAILURE() << "cannot read the capabilities: " << g_strerror(errno);
        return;
    }
    memcpy(saved_, saved, sizeof saved_);
    __user_cap_data_struct reduced[2] = {saved[0], saved[1]};
    // Clears only the effective bits, and both capabilities lie in the first word. The permitted
    // set is kept, so the destructor can raise them again.
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = syscall(SYS_capset, &header, reduced) == 0;
    if (!dropped_)
        ADD_FAILURE() << "cannot drop the access-override capabilities: " << g_strerror(errno);
}

WithoutAccessOverride::~WithoutAccessOverride()
{
    if (!dropped_)
        return;
    __user_cap_header_struct header = capability_header();
    __user_cap_data_struct saved[2];
    memcpy(saved, saved_, sizeof saved);
    syscall(SYS_capset, &header, saved);
}

TempDir::TempDir()
{
    GError* error = nullptr;
    // The folder is made under the temp folder that test_main points TMPDIR at. On failure path_
    // stays empty and the destructor does nothing.
    char* dir = g_dir_make_tmp("kvtest-XXXXXX", &error);
    if (!dir) {
        ADD_FAILURE() << "cannot make a temporary folder: " << error->message;
        g_error_free(error);
        return;
    }
    path_ = dir;
    g_free(dir);
}

TempDir::~TempDir()
{
    if (path_.empty())
        return;
    std::error_code ec;
    // Tests may leave read-only entries behind; make them removable first.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_symlink())
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const
{
    return path_ + "/" + std::string(name);
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    // symlink_status makes a dangling symlink count as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

std::vector<std::string> folder_entries(const std::string& path)
{
    std::vector<std::string> names;
    // directory_iterator throws if the folder cannot be opened.
    for (const auto& entry : std::filesystem::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    // Sorted, so results do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string errno_message(const char* sentence, int code)
{
    // For example, errno_message("Cannot save.", 2) gives "Cannot save.", a blank line, and then
    // "Error 2: " followed by g_strerror's text.
    return std::string(sentence) + "\n\nError " + std::to_string(code) + ": " + g_strerror(code);
}

}  // namespace kvtest
