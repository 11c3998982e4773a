/*
 * Decodes a TIFF file into a new pixel buffer. `open_quietly` opens the path as a regular file
 * with libtiff's diagnostics silenced and its single allocations capped. The tag dimensions are
 * checked against the pixel-buffer limits, libtiff's RGBA reader fills the buffer top-left first,
 * and `over_white` then flattens each pixel over white in place.
 */
#include "foundation/tiff.h"

#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/pixelbuf.h"

#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>

namespace {

struct TiffDeleter {
    void operator()(TIFF* p) const { TIFFClose(p); }
};
struct TiffOptionsDeleter {
    void operator()(TIFFOpenOptions* p) const { TIFFOpenOptionsFree(p); }
};

// libtiff's RGBA reader hands out colours already multiplied by alpha
// (it converts unassociated alpha itself), so over white a colour value v
// with alpha A becomes v + 255 - A.
guint32 over_white(guint32 abgr)
{
    // For example, alpha 128 with a premultiplied red of 100 gives lift 127 and red 227; alpha 255
    // leaves colours unchanged, and alpha 0 gives white.
    const guint32 alpha = TIFFGetA(abgr);
    const guint32 lift = 255 - alpha;
    const guint32 r = std::min<guint32>(TIFFGetR(abgr) + lift, 255);
    const guint32 g = std::min<guint32>(TIFFGetG(abgr) + lift, 255);
    const guint32 b = std::min<guint32>(TIFFGetB(abgr) + lift, 255);
    // Alpha is dropped, leaving the word as 0x00RRGGBB.
    return r << 16 | g << 8 | b;
}

TIFF* open_quietly(const char* path)
{
    // These handlers are process-wide in libtiff, so every later TIFF call in the process is
    // silenced too.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    std::unique_ptr<TIFFOpenOptions, TiffOptionsDeleter> options(TIFFOpenOptionsAlloc());
    if (!options)
        return nullptr;
    // libtiff's own buffers stay within what the pixel buffer may take.
    const guint64 cap = std::min<guint64>(kv_pixelbuf_get_memory_cap(), G_MAXSSIZE);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), static_cast<tmsize_t>(cap));
    const int fd = kv_fs_utils_open_regular_file_at(AT_FDCWD, path, O_RDONLY);
    if (fd < 0)
        return nullptr;
    // The TIFF handle owns the descriptor once it is made.
    TIFF* tiff = TIFFFdOpenExt(fd, path, "r", options.get());
    // No handle took the descriptor, so it is closed here.
    if (!tiff)
        close(fd);
    return tiff;
}

}  // namespace

guint32* kv_tiff_decompress_from_file(const char* path, gint32* width, gint32* height)
{
    *width = 0;
    *height = 0;
    std::unique_ptr<TIFF, TiffDeleter> tiff(open_quietly(path));
    if (!tiff) {
        kv_error_set("File could not be opened or is not a TIFF file.");
        return nullptr;
    }
    guint32 tag_width = 0;
    guint32 tag_height = 0;
    // A missing tag leaves 0, which is refused below unless the size check has already failed.
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &tag_width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &tag_height);
    const auto w = static_cast<gint32>(tag_width);
    const auto h = static_cast<gint32>(tag_height);
    if (!kv_pixelbuf_check_size(w, h))
        return nullptr;
    if (w == 0 || h == 0) {
        kv_error_set("Failed reading TIFF data.");
        return nullptr;
    }
    // On every later failure the guard frees the buffer.
    kv::GPtr<guint32> pixels(kv_pixelbuf_try_alloc(w, h));
    if (!pixels)
        return nullptr;
    if (!TIFFReadRGBAImageOriented(tiff.get(), tag_width, tag_height, pixels.get(), ORIENTATION_TOPLEFT, 0)) {
        kv_error_set("Failed reading TIFF data.");
        return nullptr;
    }
    // Widened before multiplying, so a large width times a large height cannot wrap in 32 bits.
    const gsize count = gsize(tag_width) * tag_height;
    guint32* p = pixels.get();
    std::transform(p, p + count, p, over_white);
    *width = w;
    *height = h;
    return pixels.release();
}
