/*
 * Platform services for Linux. Temp files are created unnamed where the file system allows, with
 * free-room checks and fallback folders. The file also provides a private per-user temp folder,
 * install and documents folders, file identity and free-space checks, and a registry kept in a
 * GLib key file under a writers' lock. Processes are launched with optional waiting, timeouts and
 * an abort button. Failures go to the shared error chain, usually with the C library or GLib
 * reason first and a sentence appended. Two module flags switch fallocate use and the room check
 * for every later call.
 */
#include "foundation/platform.h"

#include "foundation/char.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/gui_hooks.h"
#include "foundation/main_loop.h"

#include <errno.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

namespace {

// Sets the chain to the C library's text for `code` with `sentence` in front.
void set_errno_error(int code, const char* sentence)
{
    // kv_error_set_from_errno reads errno, so the saved code is put back first; callers pass a
    // code read before other calls could change it.
    errno = code;
    kv_error_set_from_errno();
    kv_error_append(sentence);
}

void set_gerror_error(GError* error, const char* sentence)
{
    kv_error_set_from_gerror_and_free(error);
    kv_error_append(sentence);
}

FILE* open_stream_on_temp_fd(kv::Fd& fd)
{
    // Only after fdopen succeeds does the FILE take the descriptor; on failure the Fd still owns
    // it and closes it.
    FILE* file = fdopen(fd.get(), "w+b");
    if (!file) {
        set_errno_error(errno, "Error opening new temp file.");
        return nullptr;
    }
    fd.release();
    return file;
}

}  // namespace

FILE* kv_platform_create_temp_file(void)
{
    const char* folder = g_get_tmp_dir();
    if (!folder || !*folder) {
        kv_error_set("Error retrieving system temp path.");
        return nullptr;
    }
    // O_TMPFILE makes a file with no name in the folder, gone when its last descriptor closes.
    kv::Fd fd(open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd.get() >= 0)
        return open_stream_on_temp_fd(fd);

    // Not every file system has unnamed files: name one and unlink it at once.
    kv::GStr path(kv_fs_utils_create_path_in_folder(folder, "kvlXXXXXX"));
    // The XXXXXX of the template is replaced by a unique name and the file is created exclusively.
    kv::Fd named(g_mkstemp_full(path.get(), O_RDWR | O_CLOEXEC, 0600));
    if (named.get() < 0) {
        set_errno_error(errno, "Error generating temp file name.");
        return nullptr;
    }
    // Unlinked at once so no name is left and the file disappears on close, like the unnamed one.
    if (unlink(path.get()) != 0) {
        set_errno_error(errno, "Error creating system temp file.");
        return nullptr;
    }
    return open_stream_on_temp_fd(named);
}

namespace {

// Module switches read by has_room_for on each call.
bool fallocate_enabled = true;
bool room_looked_for = true;

bool is_out_of_room(int code)
{
    // The errors meaning the disk, the quota or the file-size limit is exhausted.
    return code == ENOSPC || code == EDQUOT || code == EFBIG;
}

// Whether the file system of `fd` has room for `size` more bytes: they are
// reserved where it can, else its free blocks are counted.
bool has_room_for(int fd, guint64 size)
{
    // Zero bytes need no room; a size beyond G_MAXINT64 cannot be passed as an off_t, so it and a
    // disabled check count as room.
    if (size == 0 || size > G_MAXINT64 || !room_looked_for)
        return true;
    if (fallocate_enabled) {
        // FALLOC_FL_KEEP_SIZE reserves the blocks without changing the file's size, so the fill
        // still starts from an empty file.
        if (fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0)
            return true;
        // Other failures, such as a file system without fallocate, fall through to counting
        // blocks.
        if (is_out_of_room(errno))
            return false;
    }
    struct statvfs st;
    if (fstatvfs(fd, &st) != 0 || st.f_frsize == 0)
        return true;
    // Rounds up to whole blocks: 10000 bytes with 4096-byte blocks need 3 free blocks. A failed
    // fstatvfs or a zero block size counts as room.
    return st.f_bavail >= (size + st.f_frsize - 1) / st.f_frsize;
}

}  // namespace

FILE* kv_platform_create_temp_file_near(const char* path, guint64 size, KvTempFileFill fill, gpointer user_data)
{
    // Miscounted free blocks and unseen quotas show only when the bytes are
    // written: a fill that runs out of room goes on to the next folder too,
    // and its failure is the one told when no file can be made after it.
    std::optional<std::string> fill_failure;
    // Returns NULL, first putting back a saved fill failure so it replaces whatever error the
    // later attempt left.
    const auto creation_failed = [&]() -> FILE* {
        if (fill_failure)
            kv_error_set(fill_failure->c_str());
        return nullptr;
    };
    kv::GStr folder(path ? g_path_get_dirname(path) : nullptr);
    // Tries the folder of path, then the user cache folder, then the system temp folder through
    // kv_platform_create_temp_file.
    for (const char* candidate : {static_cast<const char*>(folder.get()), g_get_user_cache_dir()}) {
        if (!path)
            break;  // only the temp folder
        // A folder that cannot hold unnamed files, or does not exist, is skipped.
        kv::Fd fd(open(candidate, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
        if (fd.get() < 0)
            continue;
        // A full disk takes the unnamed file but not its bytes: go on to
        // the next folder when there is no room for them.
        if (!has_room_for(fd.get(), size))
            continue;
        kv::FilePtr file(open_stream_on_temp_fd(fd));
        if (!file)
            return creation_failed();
        // A failed fill is retried elsewhere only when errno says it ran out of room; any other
        // failure returns at once with the fill's own error.
        if (fill(file.get(), user_data))
            return file.release();
        if (!is_out_of_room(errno))
            return nullptr;
        // Copied into a string because later attempts overwrite the chain.
        fill_failure = kv_error_get();
    }
    kv::FilePtr file(kv_platform_create_temp_file());
    if (!file)
        return creation_failed();
    // The last chance: a fill failure here is returned with its own error.
    return fill(file.get(), user_data) ? file.release() : nullptr;
}

void kv_platform_use_fallocate(int enabled)
{
    fallocate_enabled = enabled != 0;
}

void kv_platform_look_for_room(int enabled)
{
    room_looked_for = enabled != 0;
}

// Example: XDG_RUNTIME_DIR=/run/user/1000 gives /run/user/1000/kavelstrom; without it, euid 1000
// and /tmp give /tmp/kavelstrom-1000, the user id keeping users apart in a shared folder.
char* kv_platform_get_temp_files_folder_path(void)
{
    const char* sentence = "Couldn't get system temp path.";
    std::string path;
    const char* runtime = g_getenv("XDG_RUNTIME_DIR");
    // A relative XDG_RUNTIME_DIR is ignored.
    if (runtime && g_path_is_absolute(runtime)) {
        path = kv::GStr(kv_fs_utils_create_path_in_folder(runtime, "kavelstrom")).get();
    } else {
        const char* tmp = g_get_tmp_dir();
        if (!tmp || !*tmp) {
            kv_error_set(sentence);
            return nullptr;
        }
        std::string name = "kavelstrom-" + std::to_string(geteuid());
        path = kv::GStr(kv_fs_utils_create_path_in_folder(tmp, name.c_str())).get();
    }

    // An existing folder is accepted here and checked below.
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        set_errno_error(errno, sentence);
        return nullptr;
    }
    // Whoever could plant this folder could read and replace what goes in it.
    struct stat st;
    // lstat, not stat, so a symbolic link in its place is not a directory and is refused.
    if (lstat(path.c_str(), &st) != 0) {
        set_errno_error(errno, sentence);
        return nullptr;
    }
    // Must be a real directory owned by the effective user with no group or other permission bits:
    // mode 0700 passes, 0750 fails.
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        kv_error_set_utf8_printf("The folder %s is not a private folder of the current user.",
                                 path.c_str());
        kv_error_append(sentence);
        return nullptr;
    }
    return g_strdup(path.c_str());
}

char* kv_platform_get_temp_legacy_printout_file_path(void)
{
    kv::GStr folder(kv_platform_get_temp_files_folder_path());
    if (!folder)
        return nullptr;
    // The process id in 8 hex digits keeps concurrent processes apart: pid 4660 gives temp00001234
    // followed by the default OpenDocument text extension.
    kv::GStr name(g_strdup_printf(
        "temp%08x%s", static_cast<unsigned>(getpid()),
        kv_file_type_get_default_file_name_extension_with_period(KV_FILE_TYPE_OPENDOCUMENT_TEXT)));
    return kv_fs_utils_create_path_in_folder(folder.get(), name.get());
}

char* kv_platform_get_install_folder_path(void)
{
    // The link names the running executable; an unreadable or relative result is refused.
    kv::GStr exe(g_file_read_link("/proc/self/exe", nullptr));
    if (!exe || !g_path_is_absolute(exe.get())) {
        kv_error_set("Error getting exe path from system.");
        return nullptr;
    }
    return g_path_get_dirname(exe.get());
}

char* kv_platform_get_documents_folder_path(void)
{
    // Falls back to the home folder when no documents folder is configured.
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    return g_strdup(documents ? documents : g_get_home_dir());
}

int kv_platform_compare_file_system_paths(const char* path1, const char* path2)
{
    struct stat st1;
    struct stat st2;
    // Same device and inode means the same file even through links or different spellings; a path
    // that cannot be stat'ed compares unequal.
    if (stat(path1, &st1) != 0 || stat(path2, &st2) != 0)
        return 0;
    return st1.st_dev == st2.st_dev && st1.st_ino == st2.st_ino;
}

int kv_util_is_file_path_in_folder(const char* folder_path, const char* file_path)
{
    kv::GStr parent(g_strdup(file_path));
    // Cuts the last entry off the copy in place, leaving the folder that holds the file.
    kv_fs_utils_strip_entry_name_from_path(parent.get());
    return kv_platform_compare_file_system_paths(folder_path, parent.get());
}

int kv_platform_is_free_disk_space_enough_for_printing(guint64 free_bytes, int legacy)
{
    // Thresholds in bytes: 150,000,000 for legacy printing, 200,000,000 otherwise.
    return free_bytes >= (legacy ? 150000000u : 200000000u);
}

int kv_platform_has_enough_disk_space_for_printing_in_folder(const char* folder_path, int legacy)
{
    struct statvfs st;
    // NULL checks the system temp folder; when statvfs fails the space is taken as enough.
    if (statvfs(folder_path ? folder_path : g_get_tmp_dir(), &st) != 0)
        return 1;
    // Blocks free to unprivileged users times the fragment size: 40000 blocks of 4096 bytes give
    // 163,840,000 bytes, enough for legacy printing only.
    guint64 free_bytes = static_cast<guint64>(st.f_bavail) * st.f_frsize;
    if (kv_platform_is_free_disk_space_enough_for_printing(free_bytes, legacy))
        return 1;
    kv_error_set_not_enough_diskspace();
    return 0;
}

int kv_platform_has_enough_disk_space_for_printing(int legacy)
{
    return kv_platform_has_enough_disk_space_for_printing_in_folder(nullptr, legacy);
}

// Registry strings: one key file in the user's configuration folder, a group
// per key and a key per value name. Writers take a lock on a file beside it
// for the read-change-replace, so two programs writing at once lose nothing.
namespace {

const char registry_open_message[] = "Error opening key in the Windows registry.";
const char registry_create_message[] = "Error creating/opening key in the Windows registry.";

std::string registry_folder_path()
{
    return kv::GStr(kv_fs_utils_create_path_in_folder(g_get_user_config_dir(), "kavelstrom")).get();
}

std::string registry_file_path()
{
    return registry_folder_path() + KV_PATH_DELIMITER + "registry.ini";
}

// Names the key file can hold and read back unchanged.
bool is_valid_key(const char* key)
{
    // Empty names and invalid UTF-8 are refused; brackets would break the group header line and
    // control characters the line structure.
    if (!*key || !g_utf8_validate(key, -1, nullptr))
        return false;
    for (const char* p = key; *p; p++) {
        if (*p == '[' || *p == ']' || g_ascii_iscntrl(*p))
            return false;
    }
    return true;
}

bool is_valid_value_name(const char* name)
{
    // A leading '#' would read as a comment and '=' as the split between name and value; spaces at
    // either end are refused too.
    if (!is_valid_key(name) || *name == '#' || *name == ' ' || name[strlen(name) - 1] == ' ')
        return false;
    return strchr(name, '=') == nullptr;
}

// Loads the registry; a missing file is an empty registry.
GKeyFile* load_registry(const char* sentence)
{
    kv::GKeyFilePtr key_file(g_key_file_new());
    // Opened as a regular file only; ENOENT means the registry has never been written.
    kv::Fd fd(kv_fs_utils_open_regular_file_at(AT_FDCWD, registry_file_path().c_str(), O_RDONLY));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return key_file.release();
        set_errno_error(errno, sentence);
        return nullptr;
    }
    std::string contents;
    char buffer[4096];
    // read returns 0 at end of file; interrupted reads are retried.
    for (ssize_t count; (count = read(fd.get(), buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            set_errno_error(errno, sentence);
            return nullptr;
        }
        contents.append(buffer, static_cast<size_t>(count));
    }
    GError* error = nullptr;
    // Comments in the file are kept so a later save writes them back.
    if (!g_key_file_load_from_data(key_file.get(), contents.data(), contents.size(), G_KEY_FILE_KEEP_COMMENTS,
                                   &error)) {
        set_gerror_error(error, sentence);
        return nullptr;
    }
    return key_file.release();
}

// Holds the writers' lock for its lifetime.
class RegistryLock {
public:
    // `sentence` goes in front of the reason when the lock cannot be taken.
    explicit RegistryLock(const char* sentence) : fd_(-1)
    {
        // The folder is made with mode 0700 when missing, so the lock file inside it can be
        // created.
        std::string folder = registry_folder_path();
        if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
            set_errno_error(errno, sentence);
            return;
        }
        std::string path = folder + KV_PATH_DELIMITER + "registry.lock";
        // O_NOFOLLOW refuses a symbolic link in place of the lock file.
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            set_errno_error(errno, sentence);
            return;
        }
        // flock blocks until every other holder releases; a signal interrupts it and the wait
        // restarts.
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                set_errno_error(errno, sentence);
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~RegistryLock()
    {
        // Closing the descriptor releases the lock.
        if (fd_ >= 0)
            close(fd_);
    }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
};

int save_registry(GKeyFile* key_file, const char* sentence)
{
    gsize length = 0;
    kv::GStr data(g_key_file_to_data(key_file, &length, nullptr));
    // The whole key file text replaces the registry file, readable by the user alone (0600).
    if (!kv_fs_utils_write_file_atomically(registry_file_path().c_str(), data.get(), length, 0600)) {
        kv_error_append(sentence);
        return 0;
    }
    return 1;
}

}  // namespace

int kv_platform_read_string_from_registry(char** text, const char* key, const char* value_name)
{
    *text = nullptr;
    kv::GKeyFilePtr key_file(load_registry(registry_open_message));
    if (!key_file)
        return 0;
    GError* error = nullptr;
    // GLib may hand back a value together with an error about it.
    kv::GStr value(g_key_file_get_string(key_file.get(), key, value_name, &error));
    // Success, including a value that exists but is empty; the string passes to the caller.
    if (!error) {
        *text = value.release();
        return 1;
    }
    // A missing group or value is not an error: 1 with *text left NULL.
    if (g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_GROUP_NOT_FOUND) ||
        g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_KEY_NOT_FOUND)) {
        g_error_free(error);
        return 1;
    }
    if (g_error_matches(error, G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_UNKNOWN_ENCODING))
        set_gerror_error(error, "Error parsing UTF-16 value from the Windows registry.");
    else
        set_gerror_error(error, "Error parsing value in the Windows registry.");
    return 0;
}

int kv_platform_write_string_to_registry(const char* key, const char* value_name, const char* text)
{
    // Checked before the lock, so an unusable name never touches the file.
    if (!is_valid_key(key) || !is_valid_value_name(value_name)) {
        kv_error_set_utf8_printf("Invalid registry key or value name: %s, %s", key, value_name);
        kv_error_append(registry_create_message);
        return 0;
    }
    if (!g_utf8_validate(text, -1, nullptr)) {
        kv_error_set("Invalid UTF-8 text.");
        kv_error_append("Error storing value in the Windows registry.");
        return 0;
    }
    // The lock is taken before loading, so the read-change-replace sees every earlier finished
    // write and no other writer using the lock replaces the file in between.
    RegistryLock lock(registry_create_message);
    if (!lock.held())
        return 0;
    kv::GKeyFilePtr key_file(load_registry(registry_create_message));
    if (!key_file)
        return 0;
    g_key_file_set_string(key_file.get(), key, value_name, text);
    return save_registry(key_file.get(), "Error storing value in the Windows registry.");
}

int kv_platform_delete_value_in_registry(const char* key, const char* value_name)
{
    {
        // A first read without the lock: when the value is absent there is nothing to delete, so
        // no lock is taken and nothing is written.
        kv::GKeyFilePtr key_file(load_registry(registry_open_message));
        if (!key_file)
            return 0;
        if (!g_key_file_has_key(key_file.get(), key, value_name, nullptr))
            return 1;
    }
    RegistryLock lock(registry_open_message);
    if (!lock.held())
        return 0;
    // Loaded again under the lock, since another writer may have changed the file since the first
    // read; if the value has gone meanwhile, remove_key fails and the result is still 1.
    kv::GKeyFilePtr key_file(load_registry(registry_open_message));
    if (!key_file)
        return 0;
    if (!g_key_file_remove_key(key_file.get(), key, value_name, nullptr))
        return 1;
    return save_registry(key_file.get(), "Error deleting value in the Windows registry.");
}

// Processes. Programs start without a shell from an argument vector; the
// command-line forms split their line by the exact inverse of the quoting
// rule first.

char* kv_platform_escape_string_for_command_line(const char* text)
{
    // A backslash just before the closing quote would escape it, so trailing
    // backslashes go after it, where they are plain text.
    size_t length = strlen(text);
    size_t body_length = length;
    while (body_length > 0 && text[body_length - 1] == '\\')
        body_length--;

    GString* result = g_string_new("\"");
    for (size_t i = 0; i < body_length; i++) {
        if (text[i] == '"')
            g_string_append(result, "\\\"");
        else
            g_string_append_c(result, text[i]);
    }
    g_string_append_c(result, '"');
    g_string_append(result, text + body_length);
    return g_string_free(result, FALSE);
}

char** kv_platform_split_command_line(const char* command_line)
{
    GPtrArray* arguments = g_ptr_array_new();
    GString* argument = g_string_new(nullptr);
    bool in_argument = false;
    bool quoted = false;
    for (const char* p = command_line; *p; p++) {
        if (p[0] == '\\' && p[1] == '"') {
            g_string_append_c(argument, '"');
            in_argument = true;
            p++;
        } else if (*p == '"') {
            // Quotes never reach the argument; they only switch whether spaces and tabs split.
            // Setting in_argument lets "" yield an empty argument.
            quoted = !quoted;
            in_argument = true;
        } else if ((*p == ' ' || *p == '\t') && !quoted) {
            if (in_argument) {
                g_ptr_array_add(arguments, g_strdup(argument->str));
                g_string_truncate(argument, 0);
                in_argument = false;
            }
        } else {
            g_string_append_c(argument, *p);
            in_argument = true;
        }
    }
    if (in_argument)
        g_ptr_array_add(arguments, g_strdup(argument->str));
    g_string_free(argument, TRUE);
    // The NULL end marks the vector's end for spawning and for GStrv.
    g_ptr_array_add(arguments, nullptr);
    return reinterpret_cast<char**>(g_ptr_array_free(arguments, FALSE));
}

char* kv_platform_get_program_file_name(const char* program_name)
{
    // Lower-case ASCII with spaces as hyphens: "My Tool" becomes "my-tool".
    return kv_char_replace_char(g_ascii_strdown(program_name, -1), ' ', '-');
}

namespace {

// Runs in the child before exec: its own group, so Abort reaches its children.
void enter_own_process_group(gpointer)
{
    setpgid(0, 0);
}

// Only a waited-for child is left for this code to reap with waitpid.
int spawn(const char* const* argv, bool waited_for, GPid* pid)
{
    if (!argv || !argv[0]) {
        kv_error_set("The command line names no program.");
        return 0;
    }
    // Without DO_NOT_REAP_CHILD GLib hands the child to init, so it never
    // lingers as a zombie of ours.
    int flags = G_SPAWN_SEARCH_PATH;
    if (waited_for)
        flags |= G_SPAWN_DO_NOT_REAP_CHILD;
    GError* error = nullptr;
    if (!g_spawn_async(nullptr, const_cast<char**>(argv), nullptr, static_cast<GSpawnFlags>(flags),
                       waited_for ? enter_own_process_group : nullptr, nullptr, pid, &error)) {
        kv_error_set_from_gerror_and_free(error);
        return 0;
    }
    // Set from the parent too, so the group exists before the parent could signal it, whichever
    // process runs first.
    if (waited_for)
        setpgid(*pid, *pid);  // also set by the child; fails harmlessly once it has run
    return 1;
}

enum class Wait { ended, running, failed };

// Waits up to `milliseconds` for the child to end, checking every 10 ms.
Wait wait_for_child(GPid pid, int milliseconds)
{
    // A deadline on the monotonic clock, so wall-clock changes do not move it.
    gint64 end = g_get_monotonic_time() + milliseconds * G_GINT64_CONSTANT(1000);
    for (;;) {
        int status;
        // WNOHANG returns 0 while the child runs, so the loop polls instead of blocking.
        pid_t result = waitpid(pid, &status, WNOHANG);
        if (result == pid)
            return Wait::ended;
        if (result < 0 && errno != EINTR)
            return Wait::failed;
        gint64 left = end - g_get_monotonic_time();
        if (left <= 0)
            return Wait::running;
        // Sleeps at most 10 ms, less when the deadline is nearer: a 200 ms wait polls about 20
        // times.
        g_usleep(static_cast<gulong>(MIN(left, 10000)));
    }
}

// Kills the child's whole process group and reaps the child.
void terminate_child(GPid pid)
{
    // The negative pid signals the whole group; the child is signalled directly too in case it is
    // not yet in its group.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    int status;
    // A blocking wait reaps the killed child, retried when a signal interrupts.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace

int kv_platform_run_argv(const char* const* argv)
{
    GPid pid = 0;
    // Not waited for, so the pid is not used afterwards.
    return spawn(argv, false, &pid);
}

int kv_platform_run_command_line(const char* command_line)
{
    kv::GStrv argv(kv_platform_split_command_line(command_line));
    return kv_platform_run_argv(argv.get());
}

int kv_platform_run_argv_and_wait(const char* const* argv, int seconds, KvWindowStack* window_stack)
{
    constexpr int slice_ms = 200;
    GPid pid = 0;
    if (!spawn(argv, true, &pid))
        return 0;

    gint64 start = g_get_monotonic_time();
    bool abort_shown = false;
    for (;;) {
        // Each slice waits at most 200 ms, then the timeout and the interface get their turn.
        Wait state = wait_for_child(pid, slice_ms);
        if (state == Wait::ended)
            return 1;
        if (state == Wait::failed) {
            // Saved before terminate_child, whose calls change errno.
            int code = errno;
            terminate_child(pid);
            set_errno_error(code, "Error waiting for the program to end.");
            return 0;
        }
        gint64 elapsed_ms = (g_get_monotonic_time() - start) / 1000;
        // Without a window stack the wait is plain: a negative seconds waits forever, otherwise
        // the child is killed once seconds have passed.
        if (!window_stack) {
            if (seconds >= 0 && elapsed_ms >= seconds * G_GINT64_CONSTANT(1000)) {
                terminate_child(pid);
                return 0;
            }
            continue;
        }
        // Keeps the interface responsive between slices while the child runs.
        kv_util_let_through_gtk_events();
        // Whole seconds: with seconds 5, the first slice ending at or past 5000 ms shows the abort
        // button. Time alone does not kill the child; it dies only when abort is asked for in a
        // later slice.
        if (seconds < 0 || elapsed_ms / 1000 < seconds)
            continue;
        if (!abort_shown) {
            kv_gui_hooks_window_stack_show_abort_button(window_stack);
            abort_shown = true;
        } else if (kv_gui_hooks_window_stack_is_abort_requested(window_stack)) {
            terminate_child(pid);
            return 0;
        }
    }
}

int kv_platform_run_command_line_and_wait(const char* command_line, int seconds,
                                          KvWindowStack* window_stack)
{
    kv::GStrv argv(kv_platform_split_command_line(command_line));
    return kv_platform_run_argv_and_wait(argv.get(), seconds, window_stack);
}

int kv_platform_open_file_with_default_app(const char* path)
{
    // Relative paths are resolved against the current directory, since file URIs need an absolute
    // path.
    kv::GStr absolute(g_canonicalize_filename(path, nullptr));
    GError* error = nullptr;
    kv::GStr uri(g_filename_to_uri(absolute.get(), nullptr, &error));
    // The error from either step is reported; a failed URI conversion skips the launch.
    if (!uri || !g_app_info_launch_default_for_uri(uri.get(), nullptr, &error)) {
        kv_error_set_from_gerror_and_free(error);
        return 0;
    }
    return 1;
}
