/*
 * Keeps one temporary folder per process, made by init() and removed at exit, and every helper
 * that needs a path uses it; folder() and path() die if init() has not run. init() also writes the
 * public half of a key pair, built once from a fixed seed, and signed_package() signs with the
 * private half, so init() has to come before any signing. make_zip() builds an archive in a libzip
 * buffer source and copies its bytes out. Failures of the harness itself end in abort() through
 * fault() or die().
 */
#include "fuzz_support.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/package.h"
#include "foundation/pixelbuf.h"
#include "foundation/stream.h"
#include "foundation/zip.h"
#include "support/package_signing.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace kvfuzz {

namespace {

// Small enough that one process holds a few decoded images and copies
// within libFuzzer's RSS limit.
constexpr guint64 pixel_memory_cap = guint64{64} << 20;
// 64 shifted left by 20 is 64 MiB, 67,108,864 bytes, the same size as the pixel cap.
constexpr gsize stream_memory_limit = gsize{64} << 20;

// Signing is cheap at this size; the package format allows any key the
// public key file holds.
constexpr unsigned key_bits = 1024;
// Fixed, so that each fuzzing process and the seed writer derive the same key pair.
constexpr uint32_t key_seed = 20240611;

// Null until init() makes the folder, and null again after remove_folder(); folder() tests it.
char* private_folder = nullptr;

[[noreturn]] void die(const char* what)
{
    fault(("fuzz harness: " + std::string(what)).c_str());
}

// Runs at exit: deletes each entry the listing yields and frees each name, then deletes the folder
// and clears whatever these calls left in the error chain.
void remove_folder()
{
    if (!private_folder)
        return;
    if (KvFolder* listing = kv_fs_utils_open_folder(private_folder)) {
        char* name = nullptr;
        while (kv_fs_utils_next_folder_entry(listing, &name) && name) {
            kv::GStr entry(kv_fs_utils_create_path_in_folder(private_folder, name));
            kv_fs_utils_delete_file_if_exists(entry.get());
            g_free(name);
        }
        kv_fs_utils_close_folder(listing);
    }
    kv_fs_utils_delete_folder_if_exists(private_folder);
    g_free(private_folder);
    private_folder = nullptr;
    kv_error_clear();
}

// The same key pair in every process, so that the seed writer's signed
// packages verify in the targets.
struct FuzzKeyPair {
    kvtest::KeyPair pair;
    FuzzKeyPair()
    {
        if (!kvtest::make_key_pair(pair, key_bits, key_seed))
            die("cannot make the key pair");
    }
    ~FuzzKeyPair() { kvtest::clear_key_pair(pair); }
    FuzzKeyPair(const FuzzKeyPair&) = delete;
    FuzzKeyPair& operator=(const FuzzKeyPair&) = delete;
};

const kvtest::KeyPair& key_pair()
{
    static const FuzzKeyPair keys;
    return keys.pair;
}

}  // namespace

void init()
{
    // A second call returns at once, so the folder and the key file are made once per process.
    if (private_folder)
        return;
    // GLib criticals and errors abort, so libFuzzer reports them as crashes and the run does not
    // go on.
    g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    GError* error = nullptr;
    private_folder = g_dir_make_tmp("kv-fuzz-XXXXXX", &error);
    if (!private_folder) {
        kv_error_set_from_gerror_and_free(error);
        die("cannot make the private folder");
    }
    atexit(remove_folder);
    kv_pixelbuf_set_memory_cap(pixel_memory_cap);
    kv_stream_set_memory_limit(stream_memory_limit);

    const std::string key_path = path("layout_public_key.sexp");
    write_file(key_path, key_pair().public_sexp);
    kv_package_set_public_key_path(key_path.c_str());
}

std::string folder()
{
    if (!private_folder)
        die("init() was not called");
    return private_folder;
}

std::string path(std::string_view name)
{
    return folder() + G_DIR_SEPARATOR_S + std::string(name);
}

void write_file(const std::string& path, const void* data, size_t size)
{
    FILE* file = fopen(path.c_str(), "wb");
    // An empty write skips fwrite. fclose is checked too, because buffered bytes can fail to reach
    // the file there.
    if (!file || (size > 0 && fwrite(data, 1, size, file) != size) || fclose(file) != 0) {
        perror(path.c_str());
        abort();
    }
}

void write_file(const std::string& path, std::string_view bytes)
{
    write_file(path, bytes.data(), bytes.size());
}

std::string read_file(const std::string& path)
{
    guint8* data = nullptr;
    gsize length = 0;
    if (!kv_stream_copy_from_file_path_to_memory(path.c_str(), &data, &length))
        die(("cannot read " + path).c_str());
    std::string bytes(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return bytes;
}

void fault(const char* what)
{
    fprintf(stderr, "%s: %s\n", what, kv_error_get());
    abort();
}

Run::Run()
{
    kv_error_clear();
}

Run::~Run()
{
    kv_error_clear();
}

std::string make_zip(const std::vector<ZipMember>& members)
{
    zip_source_t* source = kv_zip_create_buffer_source(nullptr, 0);
    if (!source)
        die("cannot make a zip source");
    // The extra reference keeps the buffer source alive after the archive is closed, so its bytes
    // can still be read; zip_source_free below drops that reference.
    zip_source_keep(source);
    zip_t* archive = kv_zip_open_archive_from_source(source, ZIP_CREATE | ZIP_TRUNCATE);
    if (!archive)
        die("cannot make a zip archive");
    for (const ZipMember& member : members) {
        if (!kv_zip_add_file_to_archive_from_buffer(archive, member.name.c_str(), 0, member.bytes.data(),
                                                    member.bytes.size()))
            die("cannot add a zip member");
        // Before the close writes the archive, a stored member is switched to ZIP_CM_STORE by the
        // index found under its name.
        if (member.stored)
            zip_set_file_compression(archive, zip_name_locate(archive, member.name.c_str(), 0), ZIP_CM_STORE, 0);
    }
    if (!kv_zip_close_archive(archive))
        die("cannot write the zip archive");
    guint8* data = nullptr;
    gsize length = 0;
    const int read = kv_stream_copy_from_zip_source_to_memory(source, 1, &data, &length);
    zip_source_free(source);
    if (!read)
        die("cannot read the zip archive back");
    std::string bytes(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return bytes;
}

std::string unsigned_package(const std::string& zip, guint64 key)
{
    return kvtest::unsigned_package(zip, key);
}

std::string signed_package(const std::string& zip, guint64 key)
{
    std::string package = kvtest::sign_package(zip, key, key_pair().private_key);
    // An empty result is how a failure of the signing helper shows here.
    if (package.empty())
        die("cannot sign");
    return package;
}

Moded split_mode(const uint8_t* data, size_t size, unsigned modes)
{
    // With modes 3 and the bytes 05 61 62, the mode is 5 % 3 = 2 and the payload is "ab".
    if (size == 0)
        return {0, {}};
    return {data[0] % modes, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

}  // namespace kvfuzz
