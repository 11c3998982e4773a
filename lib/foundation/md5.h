#pragma once

// MD5 digests of files and their text spelling.

#include <glib.h>

// The MD5 digest (RFC 1321) of a file. "File read error."
int kv_util_get_file_md5sum(const char* path, guint8 digest[16]);
// 1 when `text` is exactly 32 lower-case hexadecimal digits spelling `digest`.
int kv_util_verify_md5sum(const guint8 digest[16], const char* text);
