#pragma once

// The scrambling of package archives: each byte is combined by exclusive or
// with the key byte of its position modulo 8 (key byte 0 is the least
// significant byte of the key).

#include <glib.h>
#include <time.h>
#include <zip.h>

// A new random key whose eight bytes are all non-zero.
guint64 kv_disguise_generate_key(void);
// Scrambles or unscrambles (the same operation) in place; the first byte of
// `data` stands at position `start_offset`.
void kv_disguise_apply_to_buf(guint8* data, gsize length, guint64 key, guint64 start_offset);
// A seekable read-only libzip source yielding the unscrambled archive that
// starts at `archive_offset` in `data`. The source takes `data` (freed with
// g_free along with it), also when it cannot be made. "Could not create
// function data source."
zip_source_t* kv_disguise_create_zip_source_for_reading(guint8* data, gsize length, gsize archive_offset,
                                                        guint64 key, time_t modification_time);
