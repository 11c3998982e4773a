// Image files as photographs, layouts and resources bring them: every
// decoder runs on every input (each refuses what is not its format at
// once), JPEG, PNG and SVG from memory and TIFF from a file. SVG documents
// that parse are also drawn, small.

#include "fuzz_support.h"

#include "foundation/gfx_cairo.h"
#include "foundation/gfx_image.h"
#include "foundation/jpeg.h"
#include "foundation/png.h"
#include "foundation/stream.h"
#include "foundation/svg.h"
#include "foundation/tiff.h"

#include <cairo.h>

namespace {

constexpr int drawing_size = 16;

std::string tiff_path;

void decode_jpeg(const uint8_t* data, size_t size)
{
    gint32 width = 0;
    gint32 height = 0;
    kv::InputStreamPtr stream(kv_input_stream_new_for_memory(data, size));
    kv_jpeg_read_dimensions(stream.get(), &width, &height);
    g_free(kv_jpeg_decompress_from_memory(data, size, &width, &height));
}

void decode_png(const uint8_t* data, size_t size)
{
    gint32 width = 0;
    gint32 height = 0;
    int opaque = 0;
    const int alpha_mode = static_cast<int>(size % 3);
    g_free(kv_png_decompress_from_memory(data, size, alpha_mode, &width, &height, &opaque));
}

void decode_tiff(const uint8_t* data, size_t size)
{
    gint32 width = 0;
    gint32 height = 0;
    kvfuzz::write_file(tiff_path, data, size);
    g_free(kv_tiff_decompress_from_file(tiff_path.c_str(), &width, &height));
}

void parse_and_draw_svg(const uint8_t* data, size_t size)
{
    RsvgHandle* handle = kv_svg_parse_from_memory(data, size, size % 2);
    if (!handle)
        return;
    kv::GfxImagePtr image(kv_gfx_image_new_for_svg(handle));
    kv::CairoSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, drawing_size, drawing_size));
    kv::CairoPtr cr(cairo_create(surface.get()));
    kv_gfx_image_draw_resized(image.get(), cr.get(), 0, 0, drawing_size, drawing_size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::init();
    tiff_path = kvfuzz::path("input.tiff");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kvfuzz::Run run;
    decode_jpeg(data, size);
    decode_png(data, size);
    decode_tiff(data, size);
    parse_and_draw_svg(data, size);
    return 0;
}
