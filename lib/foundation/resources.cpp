/*
 * Keeps one process-wide zip handle over the archive bytes linked into the program.
 * kv_resources_open creates it on first use; the image and XML loaders call it themselves and
 * append a message to the error chain when loading fails. kv_resources_clean_up closes the handle
 * and resets it, so a later load opens it again.
 */
#include "foundation/resources.h"

#include "foundation/error.h"
#include "foundation/resources_data.h"
#include "foundation/xml.h"
#include "foundation/zip.h"

namespace {

zip_t* archive = nullptr;

}  // namespace

int kv_resources_open(void)
{
    // Already open: later calls reuse the same handle.
    if (archive)
        return 1;
    archive = kv_zip_open_archive_for_reading_from_buffer(kv_resources_get_archive_data(),
                                                          kv_resources_get_archive_size());
    return archive != nullptr;
}

KvGfxImage* kv_resources_load_image(const char* name, KvFileType type, int keep_compressed)
{
    KvGfxImage* image =
        kv_resources_open() ? kv_gfx_image_io_read_from_zip_file_path(archive, name, type, keep_compressed) : nullptr;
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
