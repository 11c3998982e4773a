#pragma once

// The byte level of the object-file format: a buffered little-endian input
// that knows how much of the file is left, and a buffered output. Both copy
// image data between the object file and the images' temporary files
// inside the kernel where it can, so photographs never pass through our
// memory whole. Failures are sticky: the first one sets the error chain and
// every later call does nothing and returns false.
//
// Only the object-file reader and writer include this header.

#include <glib.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <memory>

namespace kv::objfile {

// The longest string the format holds, NUL included.
inline constexpr gsize max_string_size = 99990;
// The most the input buffers: every string of the format fits, so a string
// is found with one search of the buffer.
inline constexpr gsize largest_read = 128 * 1024;
static_assert(largest_read >= max_string_size);

class Input {
public:
    // Reads the open file from its start; the caller keeps it. Reads start
    // at `first_read` bytes and grow while the file is read straight
    // through, so a reader that looks at little reads little. The file's
    // size is asked for only when a check cannot be settled by what is
    // buffered, and the buffer is kept for the thread's next input.
    explicit Input(FILE* file, gsize first_read = largest_read);
    // The same for an open descriptor, which the caller keeps.
    explicit Input(int fd, gsize first_read = largest_read);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool ok() const { return !failed_; }
    // Bytes of the file after the current position; 0 past its end.
    guint64 remaining();
    // Whether the file holds `length` (at most largest_read) more bytes;
    // false with ok() also false on a read error.
    bool holds(gsize length) { return fill(length) && end_ - next_ >= length; }

    // Exactly `length` bytes; the end of the file before them is a broken
    // file.
    bool read(void* out, gsize length);
    bool skip(guint64 length);
    bool u8(guint8* out) { return take(out, 1); }
    bool u32(guint32* out)
    {
        if (!take(out, sizeof *out))
            return false;
        *out = GUINT32_FROM_LE(*out);
        return true;
    }
    bool f64(double* out)
    {
        guint64 bits;
        if (!take(&bits, sizeof bits))
            return false;
        bits = GUINT64_FROM_LE(bits);
        memcpy(out, &bits, sizeof bits);
        return true;
    }
    // A count of elements of at least `min_element_size` bytes each, which
    // must fit in what is left of the file.
    bool count(guint32* out, guint32 min_element_size)
    {
        if (!u32(out))
            return false;
        const guint64 bytes = guint64{*out} * min_element_size;
        if (bytes > end_ - next_ && bytes > remaining())
            return fail_broken();
        return true;
    }
    // A NUL-terminated string of at most max_string_size bytes; `out` NULL
    // skips it. `ascii` refuses bytes above 127.
    bool string(char** out, bool ascii = false);
    // The same as string(NULL, ascii), without a call per string while the
    // buffer holds it.
    bool skip_string(bool ascii = false)
    {
        const guint8* start = buffer_.get() + next_;
        const auto* end = static_cast<const guint8*>(
            failed_ ? nullptr : memchr(start, 0, std::min(end_ - next_, max_string_size)));
        if (!end)
            return string(nullptr, ascii);
        if (ascii) {
            for (const guint8* byte = start; byte < end; ++byte) {
                if (*byte >= 0x80)
                    return fail_broken();
            }
        }
        next_ += static_cast<gsize>(end - start) + 1;
        return true;
    }
    // A langstr (a count, then pairs of an ASCII language and a text) read
    // over in place: the same checks as skip_string on each string, without
    // a call per string while the buffer holds them.
    bool skip_langstr();
    // From here on the file is read to its end: each refill takes as much
    // of the rest as the largest buffer holds, instead of growing from a
    // small read.
    void read_through()
    {
        grow(static_cast<gsize>(sized_ ? std::min<guint64>(remaining(), largest_read) : largest_read));
        straight_ = true;
    }
    // The file ends here: bytes after the last field make it broken, so
    // that a file read in part never passes for a whole one.
    bool expect_end();
    // A u32 length and that many bytes; `out` NULL skips them.
    bool counted_string(char** out);
    // Copies the next `length` bytes into the file at its current position.
    // A failure to write leaves the input where it was and ok(), so that
    // the bytes can be copied into another file: errno tells why and the
    // chain is "I/O error writing to temp file for image." after the
    // system's text.
    bool copy_to(FILE* file, guint32 length);

    // "File I/O error when reading file: The file is broken."
    bool fail_broken();
    // The chain is already set.
    bool fail();

private:
    guint64 position() const { return offset_ + next_; }
    // A small fixed-size read, from the buffer when it holds it.
    bool take(void* out, gsize length)
    {
        if (end_ - next_ < length || failed_)
            return read(out, length);
        memcpy(out, buffer_.get() + next_, length);
        next_ += length;
        return true;
    }
    // At least `length` (at most the buffer's size) bytes buffered; fewer
    // only at the end of the file.
    bool fill(gsize length);
    // Makes room for at least `length` buffered bytes, unread ones kept.
    void grow(gsize length);
    bool fail_reading();

    int fd_;
    guint64 size_ = 0;
    bool sized_ = false;  // size_ is the file's
    guint64 seen_end_ = G_MAXUINT64;  // where a short read found the file to end
    guint64 offset_ = 0;  // of buffer_[0] in the file
    gsize next_ = 0;      // first unread byte in the buffer
    gsize end_ = 0;       // bytes in the buffer
    bool failed_ = false;
    bool straight_ = false;  // the last refill was read to its end
    gsize capacity_ = 0;  // the most one refill reads
    std::unique_ptr<guint8[]> buffer_;  // of largest_read bytes
};

class Output {
public:
    // Writes at the file's current position, bypassing its stdio buffer;
    // the caller keeps the file.
    explicit Output(FILE* file);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    bool ok() const { return !failed_; }

    bool write(const void* data, gsize length)
    {
        if (length > buffer_size - used_ || failed_)
            return write_slowly(data, length);
        memcpy(buffer_.get() + used_, data, length);
        used_ += length;
        return true;
    }
    bool u8(guint8 value) { return write(&value, 1); }
    bool u32(guint32 value)
    {
        value = GUINT32_TO_LE(value);
        return write(&value, sizeof value);
    }
    bool f64(double value)
    {
        guint64 bits;
        memcpy(&bits, &value, sizeof bits);
        bits = GUINT64_TO_LE(bits);
        return write(&bits, sizeof bits);
    }
    // Copies `size` bytes of the image file from its start; the file must
    // hold exactly that many. "I/O error seeking to start of image.", "I/O
    // error reading image.", "I/O error: Image data truncated."
    bool copy_from(FILE* file, guint32 size);
    // Writes out what is buffered.
    bool flush();

    // Sets the chain to `text`.
    bool fail(const char* text);
    // The chain is already set.
    bool fail();

private:
    static constexpr gsize buffer_size = 256 * 1024;

    bool write_slowly(const void* data, gsize length);
    bool write_all(const guint8* data, gsize length);
    // "File I/O error when writing to file." with the reason from errno.
    bool fail_writing();

    int fd_;
    bool failed_ = false;
    std::unique_ptr<guint8[]> buffer_;
    gsize used_ = 0;
};

}  // namespace kv::objfile
