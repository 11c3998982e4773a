#pragma once

// Package files (layouts): the magic "Kavelstrom layout" and its NUL, a
// version byte, an 8-byte scramble key (little-endian), for signed packages
// a 512-byte RSA PKCS#1 v1.5 signature with SHA-512 over the rest of the
// file, then the scrambled zip archive.

#include <glib.h>
#include <stdio.h>
#include <zip.h>

inline constexpr char KV_PACKAGE_MAGIC[] = "Kavelstrom layout";
inline constexpr gsize KV_PACKAGE_MAGIC_SIZE = sizeof KV_PACKAGE_MAGIC;  // with the NUL
inline constexpr gsize KV_PACKAGE_KEY_OFFSET = KV_PACKAGE_MAGIC_SIZE + 1;
inline constexpr gsize KV_PACKAGE_SIGNATURE_SIZE = 512;
inline constexpr gsize KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET = KV_PACKAGE_KEY_OFFSET + 8;
inline constexpr gsize KV_PACKAGE_SIGNED_ARCHIVE_OFFSET =
    KV_PACKAGE_UNSIGNED_ARCHIVE_OFFSET + KV_PACKAGE_SIGNATURE_SIZE;

enum {
    KV_PACKAGE_VERSION_SIGNED = 0,
    KV_PACKAGE_VERSION_UNSIGNED = 1,
};

// The publisher's public key, a canonical S-expression that Nettle reads, is
// this file in the install folder.
inline constexpr char KV_PACKAGE_PUBLIC_KEY_FILE_NAME[] = "layout_public_key.sexp";

// The whole file is read once; the header is checked and a signed package
// verified in memory, and the source serves the unscrambled archive from
// that same memory. `is_signed` (may be NULL) is set once the version byte
// is known. "I/O error reading file.", "Not a layout file.", "The layout
// file needs more recent software.", "Broken layout file.", "Invalid key.",
// "Invalid base16 value.", "Invalid signature."
zip_source_t* kv_package_create_zip_source_for_reading(const char* path, int* is_signed);
// The same opened as a read-only archive that owns the source.
zip_t* kv_package_open_zip_archive_for_reading(const char* path, int* is_signed);

// Writes the header with the version byte as given, the key and the archive
// scrambled with it. `data` is scrambled in place for the write and holds
// the caller's bytes again when the call returns, also after a failure.
// "I/O error when writing layout file."
int kv_package_encode_to_stream(FILE* file, int version, guint64 key, guint8* data, gsize length);
// Saved atomically. "Error when creating layout file."
int kv_package_encode_to_file(const char* path, int version, guint64 key, guint8* data, gsize length);

// Verifies with the key in `path` instead of the install folder's; NULL goes
// back to the install folder.
void kv_package_set_public_key_path(const char* path);
