/*
 * Writes a simple layout package. The summary becomes a layout.xml document, which is zipped in
 * memory together with the logo bytes when the summary names a logo file. The zip is then written
 * through the package encoder. Logo bytes are decoded by their signature, not their name, and the
 * summary's logo member name and type are derived from the decoded type. Each step returns failure
 * as soon as an XML, zip or codec call fails, and ownership is held by guard objects until it is
 * handed on.
 */
#include "model/simple_layout.h"

#include "foundation/disguise.h"
#include "foundation/error.h"
#include "foundation/formats.h"
#include "foundation/gfx_image.h"
#include "foundation/guards.h"
#include "foundation/jpeg.h"
#include "foundation/package.h"
#include "foundation/png.h"
#include "foundation/stream.h"
#include "foundation/svg.h"
#include "foundation/xml.h"
#include "foundation/zip.h"

namespace {

constexpr char layout_xml_name[] = "layout.xml";

// Placement and height are always written; width is written only when the summary sets one. The
// image-file child records the member name and its media type.
bool add_logo(xmlNode* root, const KvLayoutSummary* summary)
{
    xmlNode* logo = kv_xml_add_child_element(root, "logo");
    if (!logo ||
        !kv_xml_set_attribute(logo, "placement", kv_layout_logo_placement_get_identifier(summary->logo_placement)) ||
        (summary->logo_width && !kv_xml_set_attribute(logo, "width", summary->logo_width)) ||
        !kv_xml_set_attribute(logo, "height", summary->logo_height))
        return false;
    xmlNode* image_file = kv_xml_add_child_element(logo, "image-file");
    return image_file && kv_xml_set_attribute(image_file, "file-name", summary->logo_image_file_name) &&
           kv_xml_set_attribute(image_file, "type", kv_file_type_get_media_type(summary->logo_image_file_type));
}

// The root is marked as a generation 1 simple layout. Version, logo and footer are optional and
// only written when present, with an empty version counting as absent. Children appear in the
// order of these calls.
bool add_contents(xmlNode* root, const KvLayoutSummary* summary)
{
    if (!kv_xml_set_attribute(root, "type", "simple") || !kv_xml_set_attribute_to_int(root, "generation", 1) ||
        !kv_xml_add_langstr(root, "name", summary->name) || !kv_xml_add_langstr(root, "author", summary->author))
        return false;
    if (summary->version && summary->version[0] &&
        !kv_xml_add_child_element_with_latin1_text_content(root, "version", summary->version))
        return false;
    if (summary->logo_image_file_name && !add_logo(root, summary))
        return false;
    if (!summary->footer)
        return true;
    xmlNode* footer = kv_xml_add_child_element(root, "footer");
    return footer && kv_xml_add_langstr(footer, "text", summary->footer);
}

// The zip archive of layout.xml and the logo, in new memory.
bool zip_package_contents(const char* xml, gsize xml_length, const KvLayoutSummary* summary, const guint8* logo,
                          gsize logo_length, guint8** data, gsize* length)
{
    // kv_zip_create_buffer_source is called with no initial data. zip_source_keep adds a reference
    // so the source survives closing the archive and can be read back afterwards.
    zip_source_t* source = kv_zip_create_buffer_source(nullptr, 0);
    if (!source)
        return false;
    zip_source_keep(source);
    zip_t* archive = kv_zip_open_archive_from_source(source, ZIP_CREATE | ZIP_TRUNCATE);
    // When opening fails, the archive never took the source, so both references are dropped here.
    if (!archive) {
        kv_zip_free_source(source);
        kv_zip_free_source(source);
        return false;
    }
    bool added = kv_zip_add_file_to_archive_from_buffer(archive, layout_xml_name, 0, xml, xml_length) &&
                 (!summary->logo_image_file_name ||
                  kv_zip_add_file_to_archive_from_buffer(archive, summary->logo_image_file_name, 0, logo,
                                                         logo_length));
    // Discarding the archive releases its own reference, and the kept reference is dropped just
    // after. The close is skipped by the short-circuit.
    if (!added)
        zip_discard(archive);
    if (!added || !kv_zip_close_archive(archive)) {
        kv_zip_free_source(source);
        return false;
    }
    bool copied = kv_stream_copy_from_zip_source_to_memory(source, 1, data, length) != 0;
    kv_zip_free_source(source);
    return copied;
}

// Takes ownership of the decoded pixels. On success the image keeps the buffer (hence release); on
// failure or a null buffer the guard frees it. JPEG calls pass opaque as 1, giving RGB24.
KvGfxImage* raster_logo(guint32* decoded, gint32 width, gint32 height, int opaque)
{
    kv::GPtr<guint32> pixels(decoded);
    if (!pixels)
        return nullptr;
    KvGfxImage* image = kv_gfx_image_new_for_pixels(
        pixels.get(), width, height, opaque ? KV_GFX_IMAGE_FORMAT_RGB24 : KV_GFX_IMAGE_FORMAT_ARGB32);
    if (image)
        pixels.release();
    return image;
}

}  // namespace

// The SVG default stands for anything that is neither JPEG nor PNG. *type is written only when an
// image results, so it is left alone on any failure.
KvGfxImage* kv_simple_layout_decode_logo(const guint8* data, gsize length, KvFileType* type)
{
    gint32 width = 0;
    gint32 height = 0;
    KvGfxImage* image = nullptr;
    KvFileType kind = KV_FILE_TYPE_SVG;
    if (kv_jpeg_check_signature(data, length)) {
        kind = KV_FILE_TYPE_JPEG;
        guint32* pixels = kv_jpeg_decompress_from_memory(data, length, &width, &height);
        image = raster_logo(pixels, width, height, 1);
    } else if (kv_png_check_signature(data, length)) {
        kind = KV_FILE_TYPE_PNG;
        int opaque = 1;
        // Premultiplied alpha matches the ARGB32 format raster_logo picks for a non-opaque PNG.
        // The decoder reports opacity through opaque.
        guint32* pixels =
            kv_png_decompress_from_memory(data, length, KV_PNG_ALPHA_PREMULTIPLIED, &width, &height, &opaque);
        image = raster_logo(pixels, width, height, opaque);
    } else {
        RsvgHandle* handle = kv_svg_parse_from_memory(data, length, 0);
        if (!handle) {
            kv_error_set("Decoding image data failed.");
            return nullptr;
        }
        image = kv_gfx_image_new_for_svg(handle);
    }
    if (image)
        *type = kind;
    return image;
}

void kv_simple_layout_set_logo_type(KvLayoutSummary* summary, KvFileType type)
{
    // Frees the old member name. The extension, period included, is appended to "logo", so the
    // member name always follows the type.
    g_free(summary->logo_image_file_name);
    summary->logo_image_file_name =
        g_strconcat("logo", kv_file_type_get_default_file_name_extension_with_period(type), nullptr);
    summary->logo_image_file_type = type;
}

xmlDoc* kv_simple_layout_create_xml(const KvLayoutSummary* summary)
{
    // The guard frees the document on every early return; it is released only once the contents
    // are complete.
    kv::XmlDocPtr document(kv_xml_new_doc());
    if (!document)
        return nullptr;
    xmlNode* root = kv_xml_add_root_element(document.get(), "layout");
    if (!root || !add_contents(root, summary))
        return nullptr;
    return document.release();
}

// Returns 0 on any failure before encoding, otherwise the package encoder's result. The zip buffer
// is owned by the guard and freed after encoding.
int kv_simple_layout_write_to_file(const KvLayoutSummary* summary, const guint8* logo, gsize logo_length,
                                   const char* path)
{
    kv::XmlDocPtr document(kv_simple_layout_create_xml(summary));
    if (!document)
        return 0;
    int xml_length = 0;
    kv::GStr xml(kv_xml_write_to_string(document.get(), &xml_length));
    if (!xml)
        return 0;
    guint8* data = nullptr;
    gsize length = 0;
    // The length from the XML writer is an int and is cast to gsize for the zip layer.
    if (!zip_package_contents(xml.get(), static_cast<gsize>(xml_length), summary, logo, logo_length, &data,
                              &length))
        return 0;
    kv::GPtr<guint8> zip(data);
    return kv_package_encode_to_file(path, KV_PACKAGE_VERSION_UNSIGNED, kv_disguise_generate_key(), zip.get(),
                                     length);
}
