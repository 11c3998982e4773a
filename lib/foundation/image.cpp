/*
 * Manages photograph records that keep their JPEG bytes in a temporary file and are linked into a
 * list through kv::dlist. Decoding always restarts from the file's start through the JPEG codec.
 * kv_image_get_decompressed caches one decoded copy on the record and counts its users, and the
 * copy points back to its record so that freeing the copy clears the record's link. A thumbnail is
 * drawn once from that copy and kept as a cairo pattern until the record is destroyed.
 */
#include "foundation/image.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/gfx_cairo.h"
#include "foundation/jpeg.h"

#include <errno.h>

namespace {

// The longer side becomes 150; integer division, in 64 bits so that no
// side overflows. A side that is not positive gives an empty thumbnail.
void set_thumbnail_size(KvImage* image)
{
    const gint64 width = image->width;
    const gint64 height = image->height;
    if (width <= 0 || height <= 0) {
        image->thumbnail_width = 0;
        image->thumbnail_height = 0;
    } else if (height < width) {
        image->thumbnail_width = KV_IMAGE_THUMBNAIL_SIZE;
        // For 600 x 400, height < width, so the thumbnail is 150 x (400 * 150 / 600) = 150 x 100;
        // a 3000 x 1 image gives 150 x 0.
        image->thumbnail_height = static_cast<gint32>(height * KV_IMAGE_THUMBNAIL_SIZE / width);
    } else {
        // Squares take this branch too: 200 x 200 gives 150 x 150.
        image->thumbnail_width = static_cast<gint32>(width * KV_IMAGE_THUMBNAIL_SIZE / height);
        image->thumbnail_height = KV_IMAGE_THUMBNAIL_SIZE;
    }
}

void free_decompressed(KvImageDecompressed* decompressed)
{
    // Clears the record's back pointer, so the record stops offering the freed copy and the next
    // request decodes anew.
    if (decompressed->image)
        decompressed->image->decompressed = nullptr;
    g_free(decompressed->pixels);
    g_free(decompressed);
}

// The decoded pixels scaled into an opaque surface of the thumbnail's size,
// edges padded so that no border darkens.
cairo_pattern_t* draw_thumbnail(const KvImage* image, const guint32* pixels)
{
    const int width = image->thumbnail_width;
    const int height = image->thumbnail_height;
    kv::CairoSurfacePtr target(kv_gfx_create_image_surface(CAIRO_FORMAT_RGB24, width, height));
    if (!target)
        return nullptr;
    // An empty thumbnail skips drawing and yields a pattern over the undrawn surface.
    if (width > 0 && height > 0) {
        kv::CairoPtr cr(kv_gfx_create_drawing_context(target.get()));
        if (!cr
            || !kv_gfx_draw_image(cr.get(), 0, 0, width, height, pixels, 0, 0, image->width, image->height,
                                  image->width, 1))
            return nullptr;
        // A failed check after drawing also gives NULL, so no partial thumbnail is kept.
        if (!kv_gfx_assert_context_is_good(cr.get()))
            return nullptr;
    }
    return kv_gfx_create_pattern_for_surface(target.get());
}

}  // namespace

KvImage* kv_image_new(FILE* file, guint32 size, gint32 width, gint32 height)
{
    // g_new0 leaves the decoded copy, the thumbnail and the list links NULL, which
    // kv_image_destroy checks before freeing.
    KvImage* image = g_new0(KvImage, 1);
    image->file = file;
    image->size = size;
    image->width = width;
    image->height = height;
    set_thumbnail_size(image);
    return image;
}

void kv_image_remove(KvImage* image)
{
    kv::dlist::unlink(image);
}

int kv_image_get_index(const KvImage* image)
{
    return kv::dlist::index_of(image);
}

void kv_image_destroy(KvImage* image)
{
    if (!image)
        return;
    // Unlinks before freeing, so no neighbour is left pointing at freed memory.
    kv::dlist::unlink(image);
    if (image->file)
        fclose(image->file);
    if (image->decompressed)
        free_decompressed(image->decompressed);
    if (image->thumbnail)
        cairo_pattern_destroy(image->thumbnail);
    g_free(image);
}

guint32* kv_image_decompress_to_pixels(KvImage* image, gint32* width, gint32* height)
{
    return kv_image_decompress_to_pixels_scaled(image, 1, width, height);
}

guint32* kv_image_decompress_to_pixels_scaled(KvImage* image, int scale_denominator, gint32* width, gint32* height)
{
    *width = 0;
    *height = 0;
    // The file position may be anywhere after an earlier decode, so it is rewound first.
    if (fseeko(image->file, 0, SEEK_SET) != 0) {
        kv_error_set_from_errno();
        kv_error_append("I/O error seeking to start of temp file for image.");
        return nullptr;
    }
    return kv_jpeg_decompress_scaled_from_file(image->file, scale_denominator, width, height);
}

KvImageDecompressed* kv_image_get_decompressed(KvImage* image)
{
    // A cached copy is shared: only the count rises and nothing is decoded.
    if (image->decompressed) {
        ++image->decompressed->reference_count;
        return image->decompressed;
    }
    gint32 width = 0;
    gint32 height = 0;
    // Decodes at full size, because draw_thumbnail reads the pixels with the record's width as the
    // stride and its width and height as the source size.
    guint32* pixels = kv_image_decompress_to_pixels(image, &width, &height);
    if (!pixels)
        return nullptr;
    KvImageDecompressed* decompressed = g_new0(KvImageDecompressed, 1);
    decompressed->image = image;
    decompressed->pixels = pixels;
    decompressed->reference_count = 1;
    image->decompressed = decompressed;
    return decompressed;
}

void kv_image_decompressed_unref(KvImageDecompressed* decompressed)
{
    if (!decompressed)
        return;
    // Post-decrement: the copy is freed when the count was 1 before this call; with two users, the
    // second unref frees it.
    if (decompressed->reference_count-- == 1)
        free_decompressed(decompressed);
}

int kv_image_create_thumbnail(KvImage* image)
{
    // An existing thumbnail is reused and never redrawn.
    if (image->thumbnail)
        return 1;
    KvImageDecompressed* decompressed = kv_image_get_decompressed(image);
    if (!decompressed)
        return 0;
    image->thumbnail = draw_thumbnail(image, decompressed->pixels);
    // Drawing has copied the pixels into the thumbnail's surface, so the reference is dropped
    // right away; the copy is freed unless another user still holds it.
    kv_image_decompressed_unref(decompressed);
    // On a drawing failure the thumbnail stays NULL, so a later call tries again, decoding anew
    // unless a copy is still held.
    return image->thumbnail != nullptr;
}
