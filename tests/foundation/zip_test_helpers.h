#pragma once

// Zip archives built in memory for the zip, stream and package tests.

#include "foundation/error.h"
#include "foundation/stream.h"
#include "foundation/zip.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <errno.h>
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvtest {

struct ZipMember {
    std::string name;
    std::string bytes;
    bool stored = false;  // kept uncompressed, so its bytes can be found and changed
    // When larger than the bytes: the bytes, then `repeat` over and over up
    // to `size` bytes in all, made while the archive is written, so that a
    // member that inflates to any size costs no memory here.
    size_t size = 0;
    std::string repeat = {};
};

// The source of a member with a size: its bytes are made as they are read.
class RepeatingSource {
public:
    // A new source that owns its state; NULL (a test failure) when it cannot be made.
    static zip_source_t* create(const ZipMember& member)
    {
        auto* self = new RepeatingSource(member);
        zip_source_t* source = kv_zip_create_function_source(callback, self);
        EXPECT_TRUE(source) << kv_error_get();
        if (!source)
            delete self;
        return source;
    }

private:
    explicit RepeatingSource(const ZipMember& member) : head_(member.bytes), size_(member.size)
    {
        // Repeated into a long run, so that reads copy in large pieces.
        while (repeat_.size() < 64 * 1024)
            repeat_ += member.repeat;
        zip_error_init(&error_);
    }
    ~RepeatingSource() { zip_error_fini(&error_); }

    // Fills `out` with the `count` bytes from the present position.
    void fill(char* out, zip_uint64_t count) const
    {
        zip_uint64_t position = position_;
        while (count > 0) {
            const std::string& text = position < head_.size() ? head_ : repeat_;
            const size_t offset = position < head_.size() ? position : (position - head_.size()) % repeat_.size();
            const size_t n = std::min<zip_uint64_t>(count, text.size() - offset);
            memcpy(out, text.data() + offset, n);
            out += n;
            position += n;
            count -= n;
        }
    }

    static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        auto* self = static_cast<RepeatingSource*>(state);
        switch (command) {
        case ZIP_SOURCE_OPEN:
            self->position_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_uint64_t count = std::min<zip_uint64_t>(length, self->size_ - self->position_);
            self->fill(static_cast<char*>(data), count);
            self->position_ += count;
            return static_cast<zip_int64_t>(count);
        }
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* stat = static_cast<zip_stat_t*>(data);
            zip_stat_init(stat);
            stat->size = self->size_;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&self->error_, data, length);
        case ZIP_SOURCE_FREE:
            delete self;
            return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(&self->error_, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

    std::string head_;
    std::string repeat_;
    zip_uint64_t size_;
    zip_uint64_t position_ = 0;
    zip_error_t error_;
};

// Adds one member of make_zip.
inline void add_member(zip_t* archive, const ZipMember& member)
{
    if (member.size <= member.bytes.size()) {
        EXPECT_TRUE(kv_zip_add_file_to_archive_from_buffer(archive, member.name.c_str(), 0, member.bytes.data(),
                                                           member.bytes.size()))
            << kv_error_get();
        return;
    }
    if (member.repeat.empty()) {
        ADD_FAILURE() << member.name << ": a size without bytes to repeat";
        return;
    }
    zip_source_t* source = RepeatingSource::create(member);
    if (source && !kv_zip_add_file_to_archive_from_source(archive, member.name.c_str(), 0, source)) {
        ADD_FAILURE() << kv_error_get();
        zip_source_free(source);
    }
}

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
        add_member(archive, member);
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

// Makes the archive declare `size` as the uncompressed size of the member
// `name`, in its central directory and its local header alike.
inline void set_declared_size(std::string& zip, const std::string& name, uint32_t size)
{
    // Signature, offset of the name length, of the name, of the size.
    const struct {
        const char* what;
        const char* signature;
        size_t name_length, name, size;
    } headers[] = {{"central", "PK\x01\x02", 28, 46, 24}, {"local", "PK\x03\x04", 26, 30, 22}};
    for (const auto& header : headers) {
        bool found = false;
        for (size_t at = zip.find(header.signature); at != std::string::npos;
             at = zip.find(header.signature, at + 1)) {
            if (at + header.name > zip.size())
                continue;
            const auto byte = [&](size_t offset) { return static_cast<uint8_t>(zip[at + offset]); };
            const size_t name_length = byte(header.name_length) | byte(header.name_length + 1) << 8;
            if (zip.compare(at + header.name, name_length, name) != 0)
                continue;
            for (int i = 0; i < 4; ++i)
                zip[at + header.size + i] = static_cast<char>(size >> (8 * i));
            found = true;
        }
        EXPECT_TRUE(found) << "no " << header.what << " header for " << name;
    }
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
