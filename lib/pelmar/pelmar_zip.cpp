/*
 * Provides zip-archive endpoints through libzip. A source opens an existing regular file read-only
 * and copies named members out into a FILE. A destination creates a new archive, adds each file
 * handed to it as a member from an in-memory buffer, and writes the archive only when finished.
 * Both kinds free their endpoint in finish_archive, which closes the archive when writing and
 * discards it otherwise. libzip's errors reach the library's error text through
 * pelmar_set_zip_error.
 */
#include "pelmar/pelmar.h"

#include "foundation/fs_utils.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <string_view>

namespace {

// Wraps a bare libzip error code, as zip_open and zip_fdopen return it, so the shared message path
// can format it.
void set_zip_error_from_code(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    pelmar_set_zip_error(&error);
    zip_error_fini(&error);
}

int finish_archive(PelmarEndpoint* endpoint, bool write)
{
    auto* archive = static_cast<zip_t*>(endpoint->handle);
    int ok = 1;
    if (write) {
        // zip_close writes the archive. When it fails the archive is still open, so it is
        // discarded. The endpoint is freed on both paths.
        if (zip_close(archive) != 0) {
            pelmar_set_zip_error(zip_get_error(archive));
            zip_discard(archive);
            ok = 0;
        }
    } else {
        zip_discard(archive);
    }
    g_free(endpoint);
    return ok;
}

int finish_source(PelmarEndpoint* endpoint)
{
    return finish_archive(endpoint, false);
}

int finish_destination(PelmarEndpoint* endpoint)
{
    return finish_archive(endpoint, true);
}

int copy_from_zip(PelmarEndpoint* endpoint, const char* name, FILE* file)
{
    auto* archive = static_cast<zip_t*>(endpoint->handle);
    zip_file_t* member = zip_fopen(archive, name, 0);
    if (!member) {
        pelmar_set_zip_error(zip_get_error(archive));
        return 0;
    }
    char buffer[1000];
    zip_int64_t count;
    int ok = 1;
    // Copies in 1000-byte blocks until zip_fread returns 0 at the end or a negative count on
    // error.
    while ((count = zip_fread(member, buffer, sizeof buffer)) > 0) {
        if (fwrite(buffer, 1, static_cast<size_t>(count), file) != static_cast<size_t>(count)) {
            pelmar_set_error("Internal error: Couldn't write to temp file.\n");
            ok = 0;
            break;
        }
    }
    // A read error is reported only when no write failed first.
    if (ok && count < 0) {
        pelmar_set_zip_error(zip_file_get_error(member));
        ok = 0;
    }
    zip_fclose(member);
    return ok;
}

// Member names a command file may write: no absolute, backslashed or
// parent-folder names, which an unpacker could turn into paths outside.
bool is_safe_member_name(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos)
        return false;
    size_t start = 0;
    // Walks each slash-separated part, including an empty last one: "a/../b" is refused at its
    // middle part, while "a/..b" passes.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

int copy_to_zip(PelmarEndpoint* endpoint, const char* name, FILE* file)
{
    if (!is_safe_member_name(name)) {
        pelmar_set_error("Couldn't write to file \"%s\".\n", name);
        return 0;
    }
    auto* archive = static_cast<zip_t*>(endpoint->handle);
    if (!pelmar_fseek(file, 0, SEEK_END))
        return 0;
    long length = pelmar_ftell(file);
    if (length < 0 || !pelmar_fseek(file, 0, SEEK_SET))
        return 0;
    // pelmar_malloc raises a zero length to one byte, so an empty file still gets a non-NULL block
    // here.
    void* data = pelmar_malloc(static_cast<size_t>(length));
    if (!data)
        return 0;
    if (length > 0 && fread(data, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length)) {
        g_free(data);
        pelmar_set_error("Internal error: Couldn't read from temp file.\n");
        return 0;
    }
    // libzip frees the buffer with free(); hand it a copy of its own. An
    // empty member gets no buffer: libzip would not free one.
    void* owned = length > 0 ? malloc(static_cast<size_t>(length)) : nullptr;
    if (length > 0 && !owned) {
        g_free(data);
        pelmar_set_out_of_memory_error();
        return 0;
    }
    if (owned)
        memcpy(owned, data, static_cast<size_t>(length));
    g_free(data);
    // The last argument tells libzip to free the buffer itself, so after success the buffer
    // belongs to the source.
    zip_source_t* source = zip_source_buffer(archive, owned, static_cast<zip_uint64_t>(length), owned != nullptr);
    if (!source) {
        free(owned);
        pelmar_set_zip_error(zip_get_error(archive));
        return 0;
    }
    // On this failure the archive has not taken the source, so it is freed here. On success the
    // archive owns it.
    if (zip_file_add(archive, name, source, 0) < 0) {
        pelmar_set_zip_error(zip_get_error(archive));
        zip_source_free(source);
        return 0;
    }
    return 1;
}

PelmarEndpoint* new_endpoint(zip_t* archive, PelmarCopyFunction copy, PelmarFinishFunction finish)
{
    auto* endpoint = static_cast<PelmarEndpoint*>(pelmar_calloc(1, sizeof(PelmarEndpoint)));
    if (!endpoint) {
        // The archive is discarded here, so callers never receive a half-built endpoint or a
        // leftover archive.
        zip_discard(archive);
        return nullptr;
    }
    endpoint->copy = copy;
    endpoint->finish = finish;
    endpoint->handle = archive;
    return endpoint;
}

// Creates the file and removes it again, to learn early whether the
// archive can be written there. Links are not followed.
int probe_destination(const char* path)
{
    // An existing regular file at the path is truncated and then removed. This matters because
    // ZIP_CREATE | ZIP_EXCL below refuses a path that already exists.
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EACCES || errno == EPERM)
            pelmar_set_error("You do not have permission to create file \"%s\".\n", path);
        else
            pelmar_set_error("Couldn't create file \"%s\".\n", path);
        return 0;
    }
    close(fd);
    if (unlink(path) != 0) {
        if (errno == EACCES || errno == EPERM)
            pelmar_set_error("You do not have permission to write to file \"%s\".\n", path);
        else
            pelmar_set_error("Couldn't write to file \"%s\".\n", path);
        return 0;
    }
    return 1;
}

}  // namespace

PelmarEndpoint* pelmar_zip_source_create(const char* path)
{
    // A missing file maps to ZIP_ER_NOENT and any other failure to ZIP_ER_OPEN, with errno kept as
    // the system error.
    const int fd = kv_fs_utils_open_regular_file_at(AT_FDCWD, path, O_RDONLY);
    if (fd < 0) {
        const int code = errno;
        zip_error_t error;
        zip_error_init(&error);
        zip_error_set(&error, code == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN, code);
        pelmar_set_zip_error(&error);
        zip_error_fini(&error);
        return nullptr;
    }
    int code = 0;
    // The archive takes the descriptor only when it opens.
    zip_t* archive = zip_fdopen(fd, ZIP_RDONLY, &code);
    if (!archive) {
        close(fd);
        set_zip_error_from_code(code);
        return nullptr;
    }
    return new_endpoint(archive, copy_from_zip, finish_source);
}

PelmarEndpoint* pelmar_zip_destination_create(const char* path)
{
    struct stat status;
    // lstat does not follow links, so a symbolic link at the path is refused as not a regular
    // file.
    if (lstat(path, &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            pelmar_set_error("File \"%s\" is a directory.\n", path);
            return nullptr;
        }
        if (!S_ISREG(status.st_mode)) {
            pelmar_set_error("File \"%s\" is not a regular file.\n", path);
            return nullptr;
        }
    } else if (errno != ENOENT) {
        pelmar_set_error("Couldn't stat file \"%s\".\n", path);
        return nullptr;
    }
    if (!probe_destination(path))
        return nullptr;
    int code = 0;
    // Nothing is written at the path until finish_destination calls zip_close.
    zip_t* archive = zip_open(path, ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        set_zip_error_from_code(code);
        return nullptr;
    }
    return new_endpoint(archive, copy_to_zip, finish_destination);
}

void pelmar_zip_destination_discard(PelmarEndpoint* endpoint)
{
    // NULL is accepted; the archive is discarded, not written.
    if (endpoint)
        finish_archive(endpoint, false);
}
