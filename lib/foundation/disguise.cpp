/*
 * Serves a scrambled archive held in memory to libzip as a seekable, read-only source,
 * unscrambling the bytes as they are read. kv_disguise_create_zip_source_for_reading fills a
 * DisguiseSource and passes it to a function source. From then on source_callback answers libzip's
 * commands on that state. The position is the only field that changes: OPEN and SEEK set it, and
 * READ advances it. The FREE command releases the buffer together with the state.
 */
#include "foundation/disguise.h"

#include "foundation/zip.h"

#include <errno.h>
#include <string.h>

#include <algorithm>

namespace {

struct DisguiseSource {
    guint8* data;
    gsize length;
    // Clamped to the length at creation, so archive_size cannot underflow.
    gsize archive_offset;
    guint64 key;
    time_t modification_time;
    guint64 position;  // relative to the start of the archive
    zip_error_t error;
};

guint64 archive_size(const DisguiseSource* source)
{
    return source->length - source->archive_offset;
}

zip_int64_t read_unscrambled(DisguiseSource* source, void* buffer, zip_uint64_t length)
{
    // Reads are cut short at the archive's end, and a read there returns 0.
    const guint64 count = std::min<guint64>(length, archive_size(source) - source->position);
    auto* out = static_cast<guint8*>(buffer);
    memcpy(out, source->data + source->archive_offset + source->position, count);
    // The key byte comes from the position within the archive, not within the buffer, so a read
    // after a seek still matches the scrambling: at position 10 the first byte uses key byte 2.
    kv_disguise_apply_to_buf(out, count, source->key, source->position);
    source->position += count;
    return static_cast<zip_int64_t>(count);
}

zip_int64_t stat_archive(DisguiseSource* source, void* data, zip_uint64_t length)
{
    zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
    if (!stat)
        return -1;
    zip_stat_init(stat);
    stat->size = archive_size(source);
    stat->mtime = source->modification_time;
    stat->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
    return sizeof(zip_stat_t);
}

zip_int64_t source_callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* source = static_cast<DisguiseSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        // Opening rewinds, so each reopening reads from the archive's start.
        source->position = 0;
        return 0;
    case ZIP_SOURCE_READ:
        return read_unscrambled(source, data, length);
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT:
        return stat_archive(source, data, length);
    case ZIP_SOURCE_SEEK: {
        // Lands inside the archive or fails; never before its start.
        zip_int64_t position = zip_source_seek_compute_offset(source->position, archive_size(source), data,
                                                              length, nullptr);
        if (position < 0) {
            zip_error_set(&source->error, ZIP_ER_SEEK, EINVAL);
            return -1;
        }
        source->position = static_cast<guint64>(position);
        return 0;
    }
    case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(source->position);
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        zip_error_fini(&source->error);
        // The source owns the buffer it was given, so it is freed here with the state.
        g_free(source->data);
        g_free(source);
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                              ZIP_SOURCE_SUPPORTS, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

}  // namespace

guint64 kv_disguise_generate_key(void)
{
    guint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = key << 8 | static_cast<guint64>(g_random_int_range(1, 256));
    return key;
}

void kv_disguise_apply_to_buf(guint8* data, gsize length, guint64 key, guint64 start_offset)
{
    for (gsize i = 0; i < length; ++i)
        data[i] ^= static_cast<guint8>(key >> (8 * ((start_offset + i) % 8)));
}

zip_source_t* kv_disguise_create_zip_source_for_reading(guint8* data, gsize length, gsize archive_offset,
                                                        guint64 key, time_t modification_time)
{
    DisguiseSource* source = g_new0(DisguiseSource, 1);
    source->data = data;
    source->length = length;
    source->archive_offset = std::min(archive_offset, length);
    source->key = key;
    source->modification_time = modification_time;
    zip_error_init(&source->error);
    zip_source_t* zip_source = kv_zip_create_function_source(source_callback, source);
    // The buffer is taken even when no source can be made, so it and the state are freed here.
    if (!zip_source) {
        zip_error_fini(&source->error);
        g_free(source->data);
        g_free(source);
    }
    return zip_source;
}
