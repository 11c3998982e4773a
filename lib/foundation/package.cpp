/*
 * Reads and writes layout package files. Reading loads the whole file into memory and checks the
 * magic, the version byte and the length. For a signed package it then verifies the RSA signature
 * against the public key file. Finally it hands the buffer and the little-endian scramble key to a
 * disguise zip source that serves the unscrambled archive. Writing emits the header and the
 * archive, scrambling the caller's buffer for the write and restoring it afterwards. An override
 * set at run time replaces the install folder's key path for verification.
 */
#include "foundation/package.h"

#include "foundation/disguise.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/platform.h"
#include "foundation/stream.h"
#include "foundation/util.h"
#include "foundation/zip.h"

#include <gmp.h>
#include <nettle/rsa.h>
#include <nettle/sha2.h>
#include <string.h>
#include <sys/stat.h>

namespace {

constexpr char package_kind[] = "layout";

// The largest modulus a key file may hold, in bits.
constexpr unsigned max_key_bits = 16384;

// Owned copy set by kv_package_set_public_key_path; NULL means the install folder's key file is
// used.
char* public_key_path_override = nullptr;

char* public_key_path()
{
    // Returns a fresh copy either way, so the caller always frees the result and the override may
    // change afterwards.
    if (public_key_path_override)
        return g_strdup(public_key_path_override);
    kv::GStr folder(kv_platform_get_install_folder_path());
    if (!folder)
        return nullptr;
    return kv_fs_utils_create_path_in_folder(folder.get(), KV_PACKAGE_PUBLIC_KEY_FILE_NAME);
}

// Clears the Nettle key when it leaves scope; copying is deleted because two copies would clear
// the same numbers twice.
struct PublicKey {
    rsa_public_key key;
    PublicKey() { rsa_public_key_init(&key); }
    ~PublicKey() { rsa_public_key_clear(&key); }
    PublicKey(const PublicKey&) = delete;
    PublicKey& operator=(const PublicKey&) = delete;
};

struct BigNumber {
    mpz_t value;
    BigNumber() { mpz_init(value); }
    ~BigNumber() { mpz_clear(value); }
    BigNumber(const BigNumber&) = delete;
    BigNumber& operator=(const BigNumber&) = delete;
};

int load_public_key(PublicKey& key)
{
    kv::GStr path(public_key_path());
    guint8* text = nullptr;
    gsize length = 0;
    if (!path || !kv_stream_copy_from_file_path_to_memory(path.get(), &text, &length)) {
        kv_error_append("Invalid key.");
        return 0;
    }
    kv::GPtr<guint8> guard(text);
    // The null private-key argument asks for the public part only; a malformed S-expression or a
    // modulus above max_key_bits is rejected.
    if (!rsa_keypair_from_sexp(&key.key, nullptr, max_key_bits, length, text)) {
        kv_error_set("Invalid key.");
        return 0;
    }
    return 1;
}

// Checks the signature over the signed bytes (the scrambled archive).
int verify_signature(const guint8* signature, const guint8* signed_bytes, gsize length)
{
    PublicKey key;
    if (!load_public_key(key))
        return 0;

    sha512_ctx hash;
    sha512_init(&hash);
    sha512_update(&hash, length, signed_bytes);
    guint8 digest[SHA512_DIGEST_SIZE];
    sha512_digest(&hash, sizeof digest, digest);

    // Nettle takes the signature as a GMP number, so the 512 bytes pass through 1024 base-16
    // digits into one.
    kv::GStr hex(kv_util_encode_base16(signature, KV_PACKAGE_SIGNATURE_SIZE));
    BigNumber number;
    if (mpz_set_str(number.value, hex.get(), 16) != 0) {
        kv_error_set("Invalid base16 value.");
        return 0;
    }
    if (!rsa_sha512_verify_digest(&key.key, digest, number.value)) {
        kv_error_set("Invalid signature.");
        return 0;
    }
    return 1;
}

// The whole file and its modification time. "I/O error reading file."
int read_whole_file(const char* path, guint8** data, gsize* length, time_t* modification_time)
{
    FILE* file = kv_fs_utils_open_file(path, "rb");
    if (!file)
        return 0;
    kv::FilePtr guard(file);
    // A failed fstat gives modification time 0 instead of failing the read.
    struct stat status;
    *modification_time = fstat(fileno(file), &status) == 0 ? status.st_mtime : 0;
    KvInputStream* input = kv_input_stream_new_for_file(file);
    int ok = kv_stream_copy_to_memory(input, data, length);
    kv_input_stream_destroy(input);
    if (!ok)
        kv_error_append("I/O error reading file.");
    return ok;
}

guint64 read_key(const guint8* bytes)
{
    guint64 key = 0;
    // Little-endian: bytes[0] ends in the lowest 8 bits, so 34 12 00 00 00 00 00 00 gives 0x1234.
    for (int i = 7; i >= 0; --i)
        key = key << 8 | bytes[i];
    return key;
}

}  // namespace

zip_source_t* kv_package_create_zip_source_for_reading(const char* path, int* is_signed)
{
    guint8* data = nullptr;
    gsize length = 0;
    time_t modification_time = 0;
    if (!read_whole_file(path, &data, &length, &modification_time))
        return nullptr;
    kv::GPtr<guint8> guard(data);

    // Worked: the magic is 18 bytes with its NUL, so KEY_OFFSET is 19 (magic plus version byte),
    // the unsigned archive begins at 27 and the signed one at 539. Checking against 19 first makes
    // the version byte readable.
    if (length < KV_PACKAGE_KEY_OFFSET || memcmp(data, KV_PACKAGE_MAGIC, KV_PACKAGE_MAGIC_SIZE) != 0) {
        kv_error_set_utf8_printf("Not a %s file.", package_kind);
        return nullptr;
    }
    const int version = data[KV_PACKAGE_MAGIC_SIZE];
    // Set before the version check, so a caller sees the flag even when the version is too new.
    if (is_signed)
        *is_signed = version == KV_PACKAGE_VERSION_SIGNED;
    // Version 0 is signed and 1 unsigned; any larger byte is a newer format.
    if (version > KV_PACKAGE_VERSION_UNSIGNED) {
        kv_error_set_utf8_printf("The %s file needs more recent software.", package_kind);
        return nullptr;
    }
    const gsize archive_offset = version == KV_PACKAGE_VERSION_SIGNED ? KV_PACKAGE_SIGNED_ARCHIVE_OFFSET
                                                                      : KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET;
    if (length < archive_offset) {
        kv_error_set_utf8_printf("Broken %s file.", package_kind);
        return nullptr;
    }
    // The signature sits where an unsigned package's archive would start and covers the stored
    // bytes from archive_offset to the end, so verification needs no unscrambling.
    if (version == KV_PACKAGE_VERSION_SIGNED &&
        !verify_signature(data + KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET, data + archive_offset, length - archive_offset))
        return nullptr;

    const guint64 key = read_key(data + KV_PACKAGE_KEY_OFFSET);
    // release hands the buffer to the source, which serves from it; the guard no longer frees it
    // on this path.
    return kv_disguise_create_zip_source_for_reading(guard.release(), length, archive_offset, key,
                                                     modification_time);
}

zip_t* kv_package_open_zip_archive_for_reading(const char* path, int* is_signed)
{
    zip_source_t* source = kv_package_create_zip_source_for_reading(path, is_signed);
    if (!source)
        return nullptr;
    zip_t* archive = kv_zip_open_archive_for_reading_from_source(source);
    // Without an archive the source is still ours and is freed here; on success the archive owns
    // it.
    if (!archive)
        kv_zip_free_source(source);
    return archive;
}

int kv_package_encode_to_stream(FILE* file, int version, guint64 key, guint8* data, gsize length)
{
    guint8 header[KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET];
    memcpy(header, KV_PACKAGE_MAGIC, KV_PACKAGE_MAGIC_SIZE);
    header[KV_PACKAGE_MAGIC_SIZE] = static_cast<guint8>(version);
    // The same little-endian order read_key expects.
    for (int i = 0; i < 8; ++i)
        header[KV_PACKAGE_KEY_OFFSET + i] = static_cast<guint8>(key >> (8 * i));

    // Scrambling again with the same key and offset restores the caller's bytes; the second call
    // runs whether or not the write succeeded.
    kv_disguise_apply_to_buf(data, length, key, 0);
    KvOutputStream* output = kv_output_stream_new_for_file(file);
    // The archive is written only after the header write succeeded.
    int ok = kv_output_stream_write(output, header, sizeof header) && kv_output_stream_write(output, data, length);
    kv_output_stream_destroy(output);
    kv_disguise_apply_to_buf(data, length, key, 0);
    if (!ok)
        kv_error_append_utf8_printf("I/O error when writing %s file.", package_kind);
    return ok;
}

int kv_package_encode_to_file(const char* path, int version, guint64 key, guint8* data, gsize length)
{
    KvAtomicFile* file = kv_fs_utils_atomic_file_open(path, 0666);
    if (!file) {
        kv_error_append_utf8_printf("Error when creating %s file.", package_kind);
        return 0;
    }
    if (!kv_package_encode_to_stream(file->file, version, key, data, length)) {
        // The unfinished file is discarded instead of committed.
        kv_fs_utils_atomic_file_discard(file);
        return 0;
    }
    if (!kv_fs_utils_atomic_file_commit(file)) {
        kv_error_append_utf8_printf("I/O error when writing %s file.", package_kind);
        return 0;
    }
    return 1;
}

void kv_package_set_public_key_path(const char* path)
{
    g_free(public_key_path_override);
    // g_strdup of NULL yields NULL, which restores the install folder's key.
    public_key_path_override = g_strdup(path);
}
