#pragma once

// The photographs of an object file: JPEG bytes kept in an anonymous
// temporary file, decoded only while someone needs the pixels (one shared,
// reference-counted copy), and a small thumbnail for pickers.

#include <cairo.h>
#include <glib.h>
#include <stdio.h>

#include <memory>

struct KvImageDecompressed;

// The longer side of a thumbnail.
inline constexpr gint32 KV_IMAGE_THUMBNAIL_SIZE = 150;

struct KvImage {
    FILE* file;     // owned; anonymous, so closing it deletes it
    guint32 size;   // bytes of JPEG data in the file
    gint32 width;   // pixels, from the JPEG header
    gint32 height;
    KvImageDecompressed* decompressed;  // the shared decoded copy, or NULL
    cairo_pattern_t* thumbnail;         // made on first request, owned
    gint32 thumbnail_width;
    gint32 thumbnail_height;
    KvImage* prev;
    KvImage* next;
};

struct KvImageDecompressed {
    KvImage* image;
    guint32* pixels;  // width x height words, every alpha byte 0xFF
    gint32 reference_count;
};

// Takes the open temporary file holding exactly `size` bytes of JPEG data.
KvImage* kv_image_new(FILE* file, guint32 size, gint32 width, gint32 height);
void kv_image_remove(KvImage* image);
int kv_image_get_index(const KvImage* image);
// Unlinks, closes the file and frees the record with its decoded copy
// (whatever its count) and thumbnail; NULL is allowed.
void kv_image_destroy(KvImage* image);

// Decodes the file from its start into a new pixel buffer of the caller's.
// "I/O error seeking to start of temp file for image." after the system's
// text; decoding failures as the JPEG codec reports them.
guint32* kv_image_decompress_to_pixels(KvImage* image, gint32* width, gint32* height);
// The same, reduced in the decoder to 1 / `scale_denominator` (1, 2, 4 or
// 8) of each side, rounded up. Touches the image's file only, so images
// may be decoded on threads of their own, one thread per image.
guint32* kv_image_decompress_to_pixels_scaled(KvImage* image, int scale_denominator, gint32* width,
                                              gint32* height);
// The shared decoded copy with its count raised by one, decoded first when
// there is none; NULL on failure.
KvImageDecompressed* kv_image_get_decompressed(KvImage* image);
// Lowers the count; the last reference frees the copy. NULL is allowed.
void kv_image_decompressed_unref(KvImageDecompressed* decompressed);

// 1 when the thumbnail exists, making it first when needed: the whole image
// scaled into an opaque image surface of the thumbnail size.
int kv_image_create_thumbnail(KvImage* image);

// Scope guards for use inside function bodies.
namespace kv {

struct ImageDeleter {
    void operator()(KvImage* p) const { kv_image_destroy(p); }
};
struct ImageDecompressedDeleter {
    void operator()(KvImageDecompressed* p) const { kv_image_decompressed_unref(p); }
};

using ImagePtr = std::unique_ptr<KvImage, ImageDeleter>;
// A counted reference to an image's decoded copy.
using ImageDecompressedRef = std::unique_ptr<KvImageDecompressed, ImageDecompressedDeleter>;

}  // namespace kv
