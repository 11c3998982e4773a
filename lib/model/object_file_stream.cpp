#include "model/object_file_stream.h"

#include "foundation/error.h"

#include <errno.h>
#include <string.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace kv::objfile {

namespace {

enum class Scan { found, not_found, not_ascii };

// The first NUL in [at, limit) into `*nul`. With `ascii`, a byte above 127
// before it is not_ascii; one in a stretch without a NUL gives not_found,
// so that the caller reads on and decides as it would for any string.
Scan find_nul(const guint8* at, const guint8* limit, bool ascii, const guint8** nul)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; limit - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        const unsigned high = ascii ? static_cast<unsigned>(_mm_movemask_epi8(bytes)) : 0;
        if (nuls) {
            if (high & ((nuls & -nuls) - 1))
                return Scan::not_ascii;
            *nul = at + __builtin_ctz(nuls);
            return Scan::found;
        }
        if (high)
            return Scan::not_found;
    }
#endif
    guint8 high = 0;
    for (; at < limit; ++at) {
        if (!*at) {
            *nul = at;
            return ascii && (high & 0x80) ? Scan::not_ascii : Scan::found;
        }
        high |= *at;
    }
    return Scan::not_found;
}

// Walks over whole strings in [*at, limit), 16 bytes at a time whatever
// their lengths; the strings alternate between an ASCII one (while
// *strings is even) and any text. Stops at the first string that does not
// end within the block walk or that holds a byte above 127 in a stretch the
// walk leaves (the caller goes on string by string from there); not_ascii
// when an ASCII string shows such a byte before its NUL.
Scan walk_strings(const guint8** at, const guint8* limit, guint32* strings)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const guint8* start = *at;
    for (const guint8* block = start; *strings > 0 && limit - block >= 16; block += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        // Blocks start where a string does or inside one; the bits of the
        // strings passed within a block are cleared as they go.
        unsigned nuls = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        unsigned high = static_cast<unsigned>(_mm_movemask_epi8(bytes));
        while (nuls) {
            const unsigned bit = static_cast<unsigned>(__builtin_ctz(nuls));
            const guint8* nul = block + bit;
            if (static_cast<gsize>(nul - start) >= max_string_size)
                break;
            const unsigned before = (1u << bit) - 1;
            if (*strings % 2 == 0 && (high & before))
                return Scan::not_ascii;
            start = nul + 1;
            *at = start;
            if (--*strings == 0)
                return Scan::found;
            nuls &= nuls - 1;
            high &= ~(before | (1u << bit));
        }
        if (nuls || (*strings % 2 == 0 && high))
            break;
    }
#else
    (void)at;
    (void)limit;
    (void)strings;
#endif
    return Scan::not_found;
}

// The most one copy call moves.
constexpr gsize sendfile_chunk = gsize{1} << 30;

// Writes everything; false with errno set.
bool write_fully(int fd, const guint8* data, gsize length)
{
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        length -= static_cast<gsize>(n);
    }
    return true;
}

// Reads up to `length` bytes at `offset`; -1 with errno set on failure, 0 at
// the end of the file.
ssize_t read_at(int fd, guint8* data, gsize length, guint64 offset)
{
    for (;;) {
        ssize_t n = pread(fd, data, length, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

enum class Copy { done, end_of_input, read_error, write_error };

// Copies `length` bytes from `in` at `*offset` to `out` at its position:
// by sharing extents or inside the kernel when the file systems allow, else
// through `buffer`. Advances `*offset` by what was copied; errno tells the
// cause of a failure.
Copy copy_between(int in, guint64* offset, int out, guint64 length, guint8* buffer, gsize buffer_size)
{
    while (length > 0) {
        loff_t from = static_cast<loff_t>(*offset);
        ssize_t n = copy_file_range(in, &from, out, nullptr, std::min<guint64>(length, sendfile_chunk), 0);
        if (n > 0) {
            *offset += static_cast<guint64>(n);
            length -= static_cast<guint64>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Not between these files (another file system, an old kernel), or
        // the end of the input: sendfile below tells.
        break;
    }
    while (length > 0) {
        off_t from = static_cast<off_t>(*offset);
        ssize_t n = sendfile(out, in, &from, std::min<guint64>(length, sendfile_chunk));
        if (n > 0) {
            *offset += static_cast<guint64>(n);
            length -= static_cast<guint64>(n);
            continue;
        }
        if (n == 0)
            return Copy::end_of_input;
        if (errno == EINTR)
            continue;
        // The plain copy below tells which side failed, or works where
        // sendfile does not.
        break;
    }
    while (length > 0) {
        ssize_t n = read_at(in, buffer, std::min<guint64>(length, buffer_size), *offset);
        if (n < 0)
            return Copy::read_error;
        if (n == 0)
            return Copy::end_of_input;
        if (!write_fully(out, buffer, static_cast<gsize>(n)))
            return Copy::write_error;
        *offset += static_cast<guint64>(n);
        length -= static_cast<guint64>(n);
    }
    return Copy::done;
}

void set_errno_error(int code, const char* sentence)
{
    errno = code;
    kv_error_set_from_errno();
    kv_error_append(sentence);
}

}  // namespace

// The buffer of the thread's last input, so that listing many files
// allocates none.
thread_local std::unique_ptr<guint8[]> spare_buffer;

Input::Input(FILE* file, gsize first_read) : Input(fileno(file), first_read) {}

Input::Input(int fd, gsize first_read)
    : fd_(fd), capacity_(std::clamp<gsize>(first_read, 64, largest_read)), buffer_(std::move(spare_buffer))
{
    if (!buffer_)
        buffer_ = std::make_unique_for_overwrite<guint8[]>(largest_read);
}

Input::~Input()
{
    if (!spare_buffer)
        spare_buffer = std::move(buffer_);
}

guint64 Input::remaining()
{
    if (!sized_ && !failed_) {
        struct stat status;
        if (fstat(fd_, &status) != 0)
            fail_reading();
        else
            size_ = status.st_size > 0 ? static_cast<guint64>(status.st_size) : 0;
        sized_ = true;
    }
    return size_ > position() ? size_ - position() : 0;
}

void Input::grow(gsize length)
{
    // The buffer has room for the largest read already.
    capacity_ = std::min(std::max(length, capacity_), largest_read);
}

bool Input::fail_broken()
{
    if (!failed_)
        kv_error_set_file_io_reading_broken_file();
    failed_ = true;
    return false;
}

bool Input::fail()
{
    failed_ = true;
    return false;
}

bool Input::fail_reading()
{
    if (!failed_)
        kv_error_set_file_io_reading();
    failed_ = true;
    return false;
}

bool Input::fill(gsize length)
{
    if (failed_)
        return false;
    if (end_ - next_ >= length)
        return true;
    // Reading straight through doubles the next read.
    grow(std::max(length, straight_ ? 2 * capacity_ : capacity_));
    if (next_ > 0) {
        memmove(buffer_.get(), buffer_.get() + next_, end_ - next_);
        offset_ += next_;
        end_ -= next_;
        next_ = 0;
    }
    while (end_ < length) {
        const gsize asked = capacity_ - end_;
        ssize_t n = read_at(fd_, buffer_.get() + end_, asked, offset_ + end_);
        if (n < 0)
            return fail_reading();
        end_ += static_cast<gsize>(n);
        if (static_cast<gsize>(n) < asked)
            seen_end_ = offset_ + end_;
        if (n == 0)
            break;
    }
    straight_ = true;
    return true;
}

bool Input::read(void* out, gsize length)
{
    if (failed_)
        return false;
    // Without the size, a read past the end fails when it finds too few
    // bytes.
    if (sized_ && length > remaining())
        return fail_broken();
    auto* to = static_cast<guint8*>(out);
    if (length <= largest_read) {
        if (!fill(length))
            return false;
        if (end_ - next_ < length)
            return fail_broken();
        memcpy(to, buffer_.get() + next_, length);
        next_ += length;
        return true;
    }
    // Long texts: what is buffered, then straight from the file.
    const gsize buffered = end_ - next_;
    memcpy(to, buffer_.get() + next_, buffered);
    guint64 at = position() + buffered;
    gsize done = buffered;
    offset_ = at;
    next_ = end_ = 0;
    while (done < length) {
        ssize_t n = read_at(fd_, to + done, length - done, at);
        if (n < 0)
            return fail_reading();
        if (n == 0)
            return fail_broken();
        done += static_cast<gsize>(n);
        at += static_cast<guint64>(n);
    }
    offset_ = at;
    return true;
}

bool Input::skip(guint64 length)
{
    if (failed_)
        return false;
    if (length <= end_ - next_) {
        next_ += static_cast<gsize>(length);
        return true;
    }
    // Past the buffer without asking for the size: a skip past the end
    // shows as a broken file at the next read, which cannot find its bytes.
    if (sized_ && length > remaining())
        return fail_broken();
    offset_ = position() + length;
    next_ = end_ = 0;
    straight_ = false;
    return true;
}

bool Input::string(char** out, bool ascii)
{
    if (failed_)
        return false;
    auto find_end = [&](gsize most) {
        return static_cast<const guint8*>(memchr(buffer_.get() + next_, 0, std::min(end_ - next_, most)));
    };
    const guint8* end = find_end(max_string_size);
    const gsize most = end ? 0 : static_cast<gsize>(std::min<guint64>(max_string_size, remaining()));
    // Longer reads until the end is found, so a short text costs a short read.
    while (!end && end_ - next_ < most) {
        const gsize want = std::min(most, std::max<gsize>(2 * (end_ - next_), 4096));
        if (!fill(want))
            return false;
        end = find_end(most);
        if (end_ - next_ < want)
            break;
    }
    if (!end)
        return fail_broken();
    const guint8* start = buffer_.get() + next_;
    const gsize length = static_cast<gsize>(end - start);
    if (ascii && std::any_of(start, end, [](guint8 byte) { return byte >= 0x80; }))
        return fail_broken();
    if (out) {
        *out = static_cast<char*>(g_malloc(length + 1));
        memcpy(*out, start, length + 1);
    }
    next_ += length + 1;
    return true;
}

bool Input::skip_langstr()
{
    guint32 count;
    if (!this->count(&count, 2))
        return false;
    const guint8* const buffer = buffer_.get();
    const guint8* const end = buffer + end_;
    const guint8* at = buffer + next_;
    guint32 strings = 2 * count;
    if (walk_strings(&at, end, &strings) == Scan::not_ascii)
        return fail_broken();
    // Strings that end inside the buffer, each within the longest a string
    // may be (which the buffer's size, not the file's, may cut short).
    for (; strings > 0; --strings) {
        const gsize most = std::min<gsize>(static_cast<gsize>(end - at), max_string_size);
        const guint8* nul = nullptr;
        const Scan scan = find_nul(at, at + most, strings % 2 == 0, &nul);
        if (scan == Scan::not_ascii)
            return fail_broken();
        if (scan == Scan::not_found)
            break;
        at = nul + 1;
    }
    next_ = static_cast<gsize>(at - buffer);
    // The rest, past the buffer, the slow way.
    for (; strings > 0 && ok(); --strings)
        skip_string(strings % 2 == 0);
    return ok();
}

bool Input::expect_end()
{
    if (failed_)
        return false;
    if (end_ > next_)
        return fail_broken();
    // The last refill usually saw the end; else the file's size tells.
    if (position() == seen_end_)
        return true;
    if (remaining() > 0 || position() > size_)
        return fail_broken();
    return ok();
}

bool Input::counted_string(char** out)
{
    guint32 length;
    if (!count(&length, 1))
        return false;
    if (!out)
        return skip(length);
    char* text = static_cast<char*>(g_malloc(gsize{length} + 1));
    if (!read(text, length)) {
        g_free(text);
        return false;
    }
    text[length] = '\0';
    *out = text;
    return true;
}

bool Input::copy_to(FILE* file, guint32 length)
{
    if (failed_)
        return false;
    if (length > remaining())
        return fail_broken();
    // A failed write leaves the input where it was, its buffer emptied.
    const auto write_failed = [this, start = position()] {
        const int code = errno;
        offset_ = start;
        next_ = end_ = 0;
        set_errno_error(code, "I/O error writing to temp file for image.");
        errno = code;
        return false;
    };
    const int out = fileno(file);
    const gsize buffered = std::min<gsize>(end_ - next_, length);
    if (!write_fully(out, buffer_.get() + next_, buffered))
        return write_failed();
    next_ += buffered;
    guint64 rest = length - buffered;
    if (rest == 0)
        return true;
    // The buffer is empty now: the rest goes straight from file to file.
    guint64 at = position();
    next_ = end_ = 0;
    const Copy result = copy_between(fd_, &at, out, rest, buffer_.get(), largest_read);
    offset_ = at;
    switch (result) {
    case Copy::done:
        return true;
    case Copy::end_of_input:
        return fail_broken();
    case Copy::read_error:
        return fail_reading();
    case Copy::write_error:
        return write_failed();
    }
    return fail_broken();
}

Output::Output(FILE* file)
    : fd_(fileno(file)), buffer_(std::make_unique_for_overwrite<guint8[]>(buffer_size))
{
}

bool Output::fail(const char* text)
{
    if (!failed_)
        kv_error_set(text);
    failed_ = true;
    return false;
}

bool Output::fail_writing()
{
    if (!failed_)
        kv_error_set_file_io_writing_errno(errno);
    failed_ = true;
    return false;
}

bool Output::fail()
{
    failed_ = true;
    return false;
}

bool Output::write_all(const guint8* data, gsize length)
{
    if (!write_fully(fd_, data, length))
        return fail_writing();
    return true;
}

bool Output::flush()
{
    if (failed_)
        return false;
    const gsize used = used_;
    used_ = 0;
    return write_all(buffer_.get(), used);
}

bool Output::write_slowly(const void* data, gsize length)
{
    if (!flush())
        return false;
    const auto* from = static_cast<const guint8*>(data);
    if (length >= buffer_size)
        return write_all(from, length);
    memcpy(buffer_.get(), from, length);
    used_ = length;
    return true;
}

bool Output::copy_from(FILE* file, guint32 size)
{
    if (!flush())
        return false;
    // Also writes out whatever the image's own stream still buffers.
    if (fseeko(file, 0, SEEK_SET) != 0) {
        set_errno_error(errno, "I/O error seeking to start of image.");
        return fail();
    }
    const int in = fileno(file);
    struct stat status;
    if (fstat(in, &status) != 0)
        return fail("I/O error reading image.");
    if (status.st_size != static_cast<off_t>(size))
        return fail("I/O error: Image data truncated.");
    guint64 at = 0;
    switch (copy_between(in, &at, fd_, size, buffer_.get(), buffer_size)) {
    case Copy::done:
        return true;
    case Copy::end_of_input:
        return fail("I/O error: Image data truncated.");
    case Copy::read_error:
        return fail("I/O error reading image.");
    case Copy::write_error:
        return fail_writing();
    }
    return fail("I/O error reading image.");
}

}  // namespace kv::objfile
