#include "foundation/image.h"

#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/guards.h"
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
        image->thumbnail_height = static_cast<gint32>(height * KV_IMAGE_THUMBNAIL_SIZE / width);
    } else {
        image->thumbnail_width = static_cast<gint32>(width * KV_IMAGE_THUMBNAIL_SIZE / height);
        image->thumbnail_height = KV_IMAGE_THUMBNAIL_SIZE;
    }
}

void free_decompressed(KvImageDecompressed* decompressed)
{
    if (decompressed->image)
        decompressed->image->decompressed = nullptr;
    g_free(decompressed->pixels);
    g_free(decompressed);
}

// The decoded pixels scaled into an opaque surface of the thumbnail's size,
// edges padded so that no border darkens. cairo carries a failure of any
// step into the context and the pattern, which are checked at the end.
cairo_pattern_t* draw_thumbnail(const KvImage* image, guint32* pixels)
{
    const int width = image->thumbnail_width;
    const int height = image->thumbnail_height;
    kv::CairoSurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    if (width > 0 && height > 0) {
        kv::CairoSurfacePtr source(cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels), CAIRO_FORMAT_RGB24, image->width, image->height,
            4 * image->width));
        kv::CairoPtr cr(cairo_create(target.get()));
        cairo_set_source_surface(cr.get(), source.get(), 0, 0);
        cairo_pattern_t* pattern = cairo_get_source(cr.get());
        cairo_matrix_t matrix;
        cairo_matrix_init_scale(&matrix, double(image->width) / width, double(image->height) / height);
        cairo_pattern_set_matrix(pattern, &matrix);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
        cairo_rectangle(cr.get(), 0, 0, width, height);
        cairo_fill(cr.get());
        if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
            kv_error_set_from_cairo_status(cairo_status(cr.get()));
            return nullptr;
        }
    }
    kv::CairoPatternPtr thumbnail(cairo_pattern_create_for_surface(target.get()));
    if (cairo_pattern_status(thumbnail.get()) != CAIRO_STATUS_SUCCESS) {
        kv_error_set_from_cairo_status(cairo_pattern_status(thumbnail.get()));
        return nullptr;
    }
    return thumbnail.release();
}

}  // namespace

KvImage* kv_image_new(FILE* file, guint32 size, gint32 width, gint32 height)
{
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
    *width = 0;
    *height = 0;
    if (fseeko(image->file, 0, SEEK_SET) != 0) {
        kv_error_set_from_errno();
        kv_error_append("I/O error seeking to start of temp file for image.");
        return nullptr;
    }
    return kv_jpeg_decompress_from_file(image->file, width, height);
}

KvImageDecompressed* kv_image_get_decompressed(KvImage* image)
{
    if (image->decompressed) {
        ++image->decompressed->reference_count;
        return image->decompressed;
    }
    gint32 width = 0;
    gint32 height = 0;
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
    if (decompressed->reference_count-- == 1)
        free_decompressed(decompressed);
}

int kv_image_create_thumbnail(KvImage* image)
{
    if (image->thumbnail)
        return 1;
    KvImageDecompressed* decompressed = kv_image_get_decompressed(image);
    if (!decompressed)
        return 0;
    image->thumbnail = draw_thumbnail(image, decompressed->pixels);
    kv_image_decompressed_unref(decompressed);
    return image->thumbnail != nullptr;
}
