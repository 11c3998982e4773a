/*
 * Parses SVG by feeding an input stream chunk by chunk into a librsvg handle and then closing the
 * handle. The memory and zip-member entry points wrap their source in a temporary stream that
 * `parse_and_destroy` destroys on every path.
 */
#include "foundation/svg.h"

#include "foundation/error.h"
#include "foundation/guards.h"
#include "foundation/stream.h"

#include <librsvg/rsvg.h>

namespace {

RsvgHandle* parse_and_destroy(KvInputStream* stream, int keep_image_data)
{
    // The guard destroys the temporary stream whether parsing succeeds or fails.
    kv::InputStreamPtr guard(stream);
    return kv_svg_parse(stream, keep_image_data);
}

void fail_with_gerror(GError* error, const char* sentence)
{
    // Frees the GError after copying its message into the error chain.
    kv_error_set_from_gerror_and_free(error);
    kv_error_append(sentence);
}

}  // namespace

RsvgHandle* kv_svg_parse(KvInputStream* stream, int keep_image_data)
{
    kv::GObjectPtr<RsvgHandle> handle(
        rsvg_handle_new_with_flags(keep_image_data ? RSVG_HANDLE_FLAG_KEEP_IMAGE_DATA : RSVG_HANDLE_FLAGS_NONE));
    for (;;) {
        const guint8* data = nullptr;
        gsize count = 0;
        // The stream has already set its own message; this sentence is added to it.
        if (!kv_input_stream_get_some(stream, &data, &count)) {
            kv_error_append("Could not read SVG data.");
            return nullptr;
        }
        if (count == 0)
            break;
        GError* error = nullptr;
        // On each failing path the `GObjectPtr` unrefs the partly fed handle.
        if (!rsvg_handle_write(handle.get(), data, count, &error)) {
            fail_with_gerror(error, "Could not parse SVG data.");
            return nullptr;
        }
    }
    GError* error = nullptr;
    // Parsing finishes only at close, so a document that stops part-way fails here rather than in
    // a write.
    if (!rsvg_handle_close(handle.get(), &error)) {
        fail_with_gerror(error, "Could not finish parsing SVG data.");
        return nullptr;
    }
    // Ownership passes to the caller only on success.
    return handle.release();
}

RsvgHandle* kv_svg_parse_from_memory(const void* data, gsize length, int keep_image_data)
{
    return parse_and_destroy(kv_input_stream_new_for_memory(data, length), keep_image_data);
}

RsvgHandle* kv_svg_parse_from_zip_file(zip_file_t* file, int keep_image_data)
{
    return parse_and_destroy(kv_input_stream_new_for_zip_file(file), keep_image_data);
}
