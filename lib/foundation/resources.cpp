#include "foundation/resources.h"

#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/guards.h"
#include "foundation/resources_data.h"
#include "foundation/stream.h"
#include "foundation/xml.h"
#include "foundation/zip.h"

#include <glib.h>
#include <string.h>

namespace {

zip_t* archive = nullptr;

struct PngReader {
    const guint8* data;
    gsize length;
    gsize position;
};

cairo_status_t read_png_bytes(void* closure, unsigned char* out, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->length - reader->position < length)
        return CAIRO_STATUS_READ_ERROR;
    memcpy(out, reader->data + reader->position, length);
    reader->position += length;
    return CAIRO_STATUS_SUCCESS;
}

// The image type a member name stands for.
KvFileType image_type_of(const char* name)
{
    for (KvFileType type : {KV_FILE_TYPE_PNG, KV_FILE_TYPE_SVG, KV_FILE_TYPE_JPEG}) {
        if (g_str_has_suffix(name, kv_file_type_get_default_file_name_extension_with_period(type)))
            return type;
    }
    return -1;
}

cairo_surface_t* decode_png(const guint8* data, gsize length)
{
    PngReader reader{data, length, 0};
    cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(read_png_bytes, &reader);
    cairo_status_t status = cairo_surface_status(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        kv_error_set_from_cairo_status(status);
        return nullptr;
    }
    return surface;
}

cairo_surface_t* scale_image(cairo_surface_t* image, int width, int height)
{
    kv::CairoSurfacePtr scaled(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    kv::CairoPtr cr(cairo_create(scaled.get()));
    cairo_scale(cr.get(), double(width) / cairo_image_surface_get_width(image),
                double(height) / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr.get(), image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_paint(cr.get());
    cairo_status_t status = cairo_status(cr.get());
    if (status != CAIRO_STATUS_SUCCESS) {
        kv_error_set_from_cairo_status(status);
        return nullptr;
    }
    return scaled.release();
}

cairo_surface_t* load_png_member(const char* name, int width, int height)
{
    guint8* data = nullptr;
    gsize length = 0;
    if (!kv_stream_copy_from_zip_file_path_to_memory(archive, name, &data, &length))
        return nullptr;
    kv::GPtr<guint8> guard(data);
    kv::CairoSurfacePtr image(decode_png(data, length));
    if (!image)
        return nullptr;
    const bool resize = width > 0 && height > 0 &&
                        (width != cairo_image_surface_get_width(image.get()) ||
                         height != cairo_image_surface_get_height(image.get()));
    return resize ? scale_image(image.get(), width, height) : image.release();
}

}  // namespace

int kv_resources_open(void)
{
    if (archive)
        return 1;
    archive = kv_zip_open_archive_for_reading_from_buffer(kv_resources_get_archive_data(),
                                                          kv_resources_get_archive_size());
    return archive != nullptr;
}

cairo_surface_t* kv_resources_load_image(const char* name, int width, int height)
{
    cairo_surface_t* image = nullptr;
    const KvFileType type = image_type_of(name);
    if (!kv_resources_open()) {
        // The chain says why the archive did not open.
    } else if (type != KV_FILE_TYPE_PNG) {
        kv_error_set_utf8_printf("Unsupported image file type: %s", kv_file_type_get_name(type));
    } else {
        image = load_png_member(name, width, height);
    }
    if (!image)
        kv_error_append("Could not load image resource.");
    return image;
}

xmlDoc* kv_resources_load_xml_doc(const char* name)
{
    xmlDoc* document = kv_resources_open() ? kv_xml_parse_zip_file(archive, name) : nullptr;
    if (!document)
        kv_error_append("Could not open XML resource.");
    return document;
}

void kv_resources_clean_up(void)
{
    kv_zip_close_archive(archive);
    archive = nullptr;
}
