#include "foundation/atomic_temp.h"

#include "foundation/fs_utils.h"
#include "foundation/guards.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace kv::atomic_temp {
namespace {

bool unnamed_files_enabled = true;

// The start of a process in clock ticks since boot, from /proc; none when
// it cannot be read.
std::optional<unsigned long long> start_time(pid_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    gchar* contents = nullptr;
    if (!g_file_get_contents(path.c_str(), &contents, nullptr, nullptr))
        return std::nullopt;
    GStr stat(contents);
    // The command name in parentheses may hold anything; the fields after it
    // begin with the third, and the start time is the 22nd.
    const char* field = strrchr(stat.get(), ')');
    for (int number = 2; field && number < 22; number++)
        field = strchr(field + 1, ' ');
    if (!field || !g_ascii_isdigit(field[1]))
        return std::nullopt;
    return g_ascii_strtoull(field + 1, nullptr, 10);
}

// The host as it appears in names: characters other than letters, digits,
// dots and hyphens become underscores.
std::string host_name()
{
    char buffer[256] = {};
    if (gethostname(buffer, sizeof buffer - 1) != 0)
        return "";
    std::string host = buffer;
    for (char& c : host) {
        if (!g_ascii_isalnum(c) && c != '.' && c != '-')
            c = '_';
    }
    return host;
}

struct Writer {
    pid_t pid = 0;
    std::optional<unsigned long long> start;
    std::string host;
};

// This process; looked up again in a forked child.
const Writer& this_writer()
{
    static Writer writer;
    if (writer.pid != getpid()) {
        writer.pid = getpid();
        writer.start = start_time(writer.pid);
        writer.host = host_name();
    }
    return writer;
}

// "<prefix><pid>-<start>-<six random characters>-<host>"; the host comes last
// because it may hold hyphens.
std::string new_name()
{
    static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const Writer& writer = this_writer();
    std::string name = std::string(prefix) + std::to_string(writer.pid) + "-" +
                       std::to_string(writer.start.value_or(0)) + "-";
    for (int i = 0; i < 6; i++)
        name += letters[g_random_int_range(0, sizeof letters - 1)];
    return name + "-" + writer.host;
}

// Reads an unsigned decimal number followed by a hyphen; null when there is
// none.
const char* read_number(const char* text, unsigned long long* number)
{
    if (!g_ascii_isdigit(*text))
        return nullptr;
    char* end = nullptr;
    *number = g_ascii_strtoull(text, &end, 10);
    return *end == '-' ? end + 1 : nullptr;
}

// True when `name` was made by new_name on this host for a process that
// has ended: no process has its ID, or the one that has started at another
// time.
bool is_left_over(const char* name, const Writer& writer)
{
    if (!g_str_has_prefix(name, prefix))
        return false;
    unsigned long long pid = 0;
    unsigned long long start = 0;
    const char* rest = read_number(name + strlen(prefix), &pid);
    if (rest)
        rest = read_number(rest, &start);
    if (!rest || strlen(rest) < 7 || rest[6] != '-' || writer.host != rest + 7 || pid == 0 ||
        pid > G_MAXINT32)
        return false;
    auto pid_value = static_cast<pid_t>(pid);
    if (std::optional<unsigned long long> now = start_time(pid_value))
        return *now != start;
    // The process may be hidden from this user; only a refused signal for
    // a missing process proves it gone.
    return kill(pid_value, 0) != 0 && errno == ESRCH;
}

// "/proc/self/fd" names open files, which the kernel can link.
bool can_link_unnamed_files()
{
    return access("/proc/self/fd", X_OK) == 0;
}

}  // namespace

int open(const std::string& folder, int mode, std::string& named_path)
{
    named_path.clear();
    if (unnamed_files_enabled && can_link_unnamed_files()) {
        int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        // Other errors show again with a named file.
    }
    return open_named(folder, mode, named_path);
}

int open_named(const std::string& folder, int mode, std::string& path)
{
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string candidate = new_path(folder);
        int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            path = candidate;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

std::string new_path(const std::string& folder)
{
    return GStr(kv_fs_utils_create_path_in_folder(folder.c_str(), new_name().c_str())).get();
}

int give_name(int fd, const char* path)
{
    std::string fd_path = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, fd_path.c_str(), AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    int code = errno;
    // Without /proc, the privileged form.
    if (code == ENOENT && linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0)
        return 0;
    return code;
}

void remove_left_overs(const std::string& folder)
{
    const Writer& writer = this_writer();
    // Without /proc a running writer cannot be told from an ended one.
    if (!writer.start)
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> left_overs;
    while (struct dirent* entry = readdir(dir)) {
        if (is_left_over(entry->d_name, writer))
            left_overs.emplace_back(entry->d_name);
    }
    int fd = dirfd(dir);
    for (const std::string& name : left_overs) {
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(fd, name.c_str(), 0);
    }
    closedir(dir);
}

void set_unnamed_files_enabled(bool enabled)
{
    unnamed_files_enabled = enabled;
}

}  // namespace kv::atomic_temp
