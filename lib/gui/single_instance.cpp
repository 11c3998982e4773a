/*
 * Keeps one running copy of a program by means of a Unix socket in the temporary files folder. The
 * server takes a non-blocking exclusive flock on "<socket>.lock", replaces any socket left at the
 * name, binds and listens, then serves clients one at a time on its own thread. The thread polls
 * the listening socket together with the read end of a stop pipe, which is how the main thread
 * stops it. The server struct is shared by both threads. Clients send one byte and wait for the
 * same byte back.
 */
#include "gui/single_instance.h"

#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"

#include <gio/gio.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace {

// Larger than one byte, so a peer that sends several bytes is seen to do so and gets no answer.
constexpr size_t pipe_buffer_size = 512;
// On the client side this becomes whole seconds: 5000 / 1000 = 5.
constexpr int pipe_timeout_ms = 5000;

// Null when the temporary files folder path is null.
char* get_pipe_name(const char* application_id)
{
    kv::GStr folder(kv_platform_get_temp_files_folder_path());
    return folder ? kv_single_instance_get_pipe_name(folder.get(), application_id) : nullptr;
}

bool make_address(sockaddr_un* address, const char* path)
{
    memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The terminator must fit too, so a path exactly as long as `sun_path` is refused.
    if (strlen(path) >= sizeof address->sun_path)
        return false;
    strcpy(address->sun_path, path);
    return true;
}

bool is_peer_the_user(int fd)
{
    ucred credentials;
    socklen_t length = sizeof credentials;
    // Takes the peer's credentials with SO_PEERCRED and accepts only the effective user ID of this
    // process.
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == geteuid();
}

// Reads what the peer sent in one go; true when that was exactly one byte.
bool receive_one_byte(int fd, char* byte)
{
    char buffer[pipe_buffer_size];
    ssize_t count;
    // Retried only when interrupted by a signal. A closed peer gives 0 and an error gives -1, and
    // both are refused.
    do
        count = recv(fd, buffer, sizeof buffer, 0);
    while (count < 0 && errno == EINTR);
    if (count != 1)
        return false;
    *byte = buffer[0];
    return true;
}

}  // namespace

char* kv_single_instance_get_pipe_name(const char* folder, const char* application_id)
{
    constexpr char suffix[] = ".socket";
    constexpr size_t limit = sizeof(sockaddr_un::sun_path);
    // For example, a valid id "org.example.App" whose path fits gives
    // "<folder>/org.example.App.socket".
    if (application_id && g_application_id_is_valid(application_id)) {
        std::string name = std::string(application_id) + suffix;
        kv::GStr path(kv_fs_utils_create_path_in_folder(folder, name.c_str()));
        if (strlen(path.get()) < limit)
            return path.release();
    }
    // A null or invalid id, or a path that is too long, falls back to the digest. A null id is
    // hashed as the empty string.
    kv::GStr digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, application_id ? application_id : "", -1));
    // The hex digest has 64 digits, and only the first 32 are kept.
    std::string name = std::string(digest.get(), 32) + suffix;
    kv::GStr path(kv_fs_utils_create_path_in_folder(folder, name.c_str()));
    return strlen(path.get()) < limit ? path.release() : nullptr;
}

// `socket_path` is owned and is freed by kv_single_instance_stop_pipe_server. `listen_fd` and
// `lock_fd` become -1 once the name is released.
struct KvSingleInstanceServer {
    GSourceFunc present;
    gpointer present_data;
    char* socket_path;
    int listen_fd;
    int lock_fd;
    int stop_fds[2];  // a byte written to [1] stops the thread
    GThread* thread;
};

namespace {

enum class Wait { ready, stop, timeout };

// Waits until `fd` can be read or the server is told to stop.
Wait wait_readable(const KvSingleInstanceServer* server, int fd, int timeout_ms)
{
    // A timeout of -1 waits with no limit.
    pollfd fds[2] = {{fd, POLLIN, 0}, {server->stop_fds[0], POLLIN, 0}};
    for (;;) {
        int count = poll(fds, 2, timeout_ms);
        if (count < 0 && errno == EINTR)
            continue;
        // The stop pipe is checked before `fd`, so a stop wins even when the client is ready too.
        // A poll error also counts as a stop.
        if (count < 0 || fds[1].revents)
            return Wait::stop;
        return count == 0 ? Wait::timeout : Wait::ready;
    }
}

// Gives up the name: first the socket, then the lock, so that the next
// owner's socket is never removed.
void release_pipe_name(KvSingleInstanceServer* server)
{
    // A name that was already released returns at once, so the thread may call this after an "x"
    // has been served.
    if (server->listen_fd < 0)
        return;
    // The lock is still held here, so no other copy can have bound a socket at this path, and the
    // socket removed is this server's own.
    unlink(server->socket_path);
    close(server->listen_fd);
    close(server->lock_fd);
    server->listen_fd = -1;
    server->lock_fd = -1;
}

// Answers one client; true when the server is to stop.
bool serve_client(KvSingleInstanceServer* server, int client)
{
    // A peer of another user is closed without an answer.
    if (!is_peer_the_user(client))
        return false;
    Wait wait = wait_readable(server, client, pipe_timeout_ms);
    // A client that sends nothing within 5 seconds is dropped and the server goes on; only a stop
    // ends it.
    if (wait != Wait::ready)
        return wait == Wait::stop;
    char command;
    if (!receive_one_byte(client, &command))
        return false;
    if (command == 'p')
        g_idle_add(server->present, server->present_data);
    // Whoever is told "x" finds the name free.
    if (command == 'x')
        release_pipe_name(server);
    // Echoed after the release, so a client that reads the echo to "x" finds the name free.
    // MSG_NOSIGNAL keeps a client that has already gone from raising SIGPIPE.
    send(client, &command, 1, MSG_NOSIGNAL);
    return command == 'x';
}

gpointer pipe_thread_proc(gpointer data)
{
    auto* server = static_cast<KvSingleInstanceServer*>(data);
    // Ends on a stop request or a poll error.
    while (wait_readable(server, server->listen_fd, -1) == Wait::ready) {
        // The guard closes the client at the end of each round.
        kv::Fd client(accept4(server->listen_fd, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.get() < 0) {
            // Out of descriptors or memory: let it pass rather than spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                g_usleep(100 * 1000);
            continue;
        }
        if (serve_client(server, client.get()))
            break;
    }
    // Does nothing when an "x" has already released the name.
    release_pipe_name(server);
    return nullptr;
}

}  // namespace

KvSingleInstanceServer* kv_single_instance_start_pipe_server(const char* application_id, GSourceFunc present,
                                                             gpointer data)
{
    kv::GStr path(get_pipe_name(application_id));
    sockaddr_un address;
    if (!path || !make_address(&address, path.get()))
        return nullptr;
    kv::GStr lock_path(g_strconcat(path.get(), ".lock", nullptr));
    // O_NOFOLLOW refuses a symbolic link at the lock path. LOCK_NB makes a lock held by another
    // copy fail at once instead of waiting.
    kv::Fd lock(open(lock_path.get(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (lock.get() < 0 || flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        return nullptr;
    // What is left at the name belongs to a copy that is gone.
    unlink(path.get());
    kv::Fd listener(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.get() < 0 || bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return nullptr;
    // A queue of 16 connections can wait while one client is served.
    if (listen(listener.get(), 16) != 0) {
        unlink(path.get());
        return nullptr;
    }
    int stop_fds[2];
    if (pipe2(stop_fds, O_CLOEXEC) != 0) {
        unlink(path.get());
        return nullptr;
    }
    auto* server = g_new0(KvSingleInstanceServer, 1);
    *server = {present, data, path.get(), listener.get(), lock.get(), {stop_fds[0], stop_fds[1]}, nullptr};
    server->thread = g_thread_try_new("kv-pipe-server", pipe_thread_proc, server, nullptr);
    if (!server->thread) {
        unlink(path.get());
        close(stop_fds[0]);
        close(stop_fds[1]);
        g_free(server);
        return nullptr;
    }
    // From here on the server owns the path, the listener and the lock.
    path.release();
    listener.release();
    lock.release();
    return server;
}

void kv_single_instance_stop_pipe_server(KvSingleInstanceServer* server)
{
    if (!server)
        return;
    // The byte's value does not matter: the thread only polls the pipe for readability.
    char byte = 'x';
    ssize_t written;
    do
        written = write(server->stop_fds[1], &byte, 1);
    while (written < 0 && errno == EINTR);
    // Waits until the thread has returned, and with it released the name, before the pipe and the
    // struct are freed.
    g_thread_join(server->thread);
    close(server->stop_fds[0]);
    close(server->stop_fds[1]);
    g_free(server->socket_path);
    g_free(server);
}

// 0 for no path, no server, a peer of another user, a timeout, or a reply other than the command.
int kv_single_instance_send_pipe_command(const char* application_id, char command)
{
    kv::GStr path(get_pipe_name(application_id));
    sockaddr_un address;
    if (!path || !make_address(&address, path.get()))
        return 0;
    kv::Fd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0)
        return 0;
    // A server that does not answer in time counts as none.
    timeval timeout = {pipe_timeout_ms / 1000, 0};
    setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        !is_peer_the_user(fd.get()) || send(fd.get(), &command, 1, MSG_NOSIGNAL) != 1)
        return 0;
    char reply;
    // The server echoes the command, so any other byte counts as a failure.
    return receive_one_byte(fd.get(), &reply) && reply == command;
}
