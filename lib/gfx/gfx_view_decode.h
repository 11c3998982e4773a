#pragma once

// Photographs decoded for view rasters: at the reduction the decoder can
// make for a raster's size, and ahead of painting, several at once on a
// small pool of threads.

#include <glib.h>

struct KvImage;

// The largest power-of-two reduction (1, 2, 4 or 8) that still leaves an
// image of image_width x image_height at least needed_width x
// needed_height pixels (each side rounded up, as the decoder does).
int kv_gfx_view_decode_scale(gint32 image_width, gint32 image_height, double needed_width, double needed_height);

// Decodes wanted ahead: each (image, reduction) once.
struct KvGfxViewDecodes;

KvGfxViewDecodes* kv_gfx_view_decodes_new(void);
// NULL is allowed.
void kv_gfx_view_decodes_destroy(KvGfxViewDecodes* decodes);
// Asks for the image at a reduction; asking twice asks once. An image
// whose shared full decode exists is not decoded again at full size.
void kv_gfx_view_decodes_want(KvGfxViewDecodes* decodes, KvImage* image, int scale);
// Starts decoding what was asked for and returns at once: one thread per
// image and up to as many threads as processors (at most 4), as long as the
// buffers held fit the pixel buffers' memory cap together; the rest is left
// to be decoded when needed. A decode that fails is dropped without a
// message: the raster that needs it decodes it again and reports the
// failure as it would have. An image's file must not be used elsewhere
// until kv_gfx_view_decodes_find has been asked for that image, or the set
// is destroyed; asking for more, running again and destroying wait for the
// decodes under way.
void kv_gfx_view_decodes_run(KvGfxViewDecodes* decodes);
// The pixels decoded for the image at the reduction, with their size, or
// NULL; they stay the set's. Waits for that image's decodes under way, so
// that painting the first view overlaps decoding the others.
const guint32* kv_gfx_view_decodes_find(const KvGfxViewDecodes* decodes, const KvImage* image, int scale,
                                        gint32* width, gint32* height);
