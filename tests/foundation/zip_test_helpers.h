#pragma once

// Zip archives built in memory for the zip, stream and package tests.

#include "foundation/error.h"
#include "foundation/stream.h"
#include "foundation/zip.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <errno.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvtest {

struct ZipMember {
    std::string name;
    std::string bytes;
    bool stored = false;  // kept uncompressed, so its bytes can be found and changed
};

// The bytes of a zip archive holding the members, in order.
inline std::string make_zip(const std::vector<ZipMember>& members)
{
    zip_source_t* source = kv_zip_create_buffer_source(nullptr, 0);
    EXPECT_TRUE(source) << kv_error_get();
    if (!source)
        return {};
    zip_source_keep(source);
    zip_t* archive = kv_zip_open_archive_from_source(source, ZIP_CREATE | ZIP_TRUNCATE);
    EXPECT_TRUE(archive) << kv_error_get();
    for (const ZipMember& member : members) {
        EXPECT_TRUE(kv_zip_add_file_to_archive_from_buffer(archive, member.name.c_str(), 0, member.bytes.data(),
                                                           member.bytes.size()))
            << kv_error_get();
        if (member.stored)
            zip_set_file_compression(archive, zip_name_locate(archive, member.name.c_str(), 0), ZIP_CM_STORE, 0);
    }
    EXPECT_TRUE(kv_zip_close_archive(archive)) << kv_error_get();
    guint8* data = nullptr;
    gsize length = 0;
    EXPECT_TRUE(kv_stream_copy_from_zip_source_to_memory(source, 1, &data, &length)) << kv_error_get();
    zip_source_free(source);
    std::string bytes(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return bytes;
}

// A member's bytes, or "<FAILED>" with the error chain in `error`.
inline std::string read_zip_member(zip_t* archive, const char* name, std::string* error = nullptr)
{
    guint8* data = nullptr;
    gsize length = 0;
    if (!kv_stream_copy_from_zip_file_path_to_memory(archive, name, &data, &length)) {
        if (error)
            *error = kv_error_get();
        return "<FAILED>";
    }
    std::string bytes(reinterpret_cast<const char*>(data), length);
    g_free(data);
    return bytes;
}

// Flips one byte of the first occurrence of `text` in `bytes`.
inline void flip_byte_in(std::string& bytes, const std::string& text)
{
    const size_t at = bytes.find(text);
    ASSERT_NE(at, std::string::npos) << "no " << text;
    bytes[at + text.size() / 2] ^= 0x20;
}

// A seekable function source over no data whose listed commands fail with a
// read error (EIO).
class FailingSource {
public:
    explicit FailingSource(std::initializer_list<zip_source_cmd_t> failing) : failing_(failing)
    {
        zip_error_init(&error_);
        source = kv_zip_create_function_source(callback, this);
    }
    ~FailingSource()
    {
        kv_zip_free_source(source);
        zip_error_fini(&error_);
    }
    FailingSource(const FailingSource&) = delete;
    FailingSource& operator=(const FailingSource&) = delete;

    zip_source_t* source = nullptr;

private:
    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<FailingSource*>(state);
        if (std::find(self->failing_.begin(), self->failing_.end(), command) != self->failing_.end()) {
            zip_error_set(&self->error_, ZIP_ER_READ, EIO);
            return -1;
        }
        switch (command) {
        case ZIP_SOURCE_SUPPORTS:
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error_, data, length);
        case ZIP_SOURCE_STAT:
            zip_stat_init(static_cast<zip_stat_t*>(data));
            return sizeof(zip_stat_t);
        default:
            return 0;
        }
    }

    std::vector<zip_source_cmd_t> failing_;
    zip_error_t error_;
};

}  // namespace kvtest
