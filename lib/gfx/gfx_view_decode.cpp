#include "gfx/gfx_view_decode.h"

#include "foundation/error.h"
#include "foundation/image.h"
#include "foundation/pixelbuf.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

constexpr int largest_scale = 8;
constexpr guint max_threads = 4;

gint64 reduced_side(gint32 side, int scale)
{
    return (gint64(side) + scale - 1) / scale;
}

struct Decode {
    int scale;
    guint32* pixels;  // owned
    gint32 width;
    gint32 height;
};

// All decodes of one image: its file is read by one thread only.
struct ImageDecodes {
    KvImage* image;
    std::vector<Decode> decodes;
    bool pending;  // handed to the pool and not finished yet
};

}  // namespace

struct KvGfxViewDecodes {
    std::vector<ImageDecodes> images;
    GThreadPool* pool = nullptr;  // while decodes run
    mutable std::mutex lock;      // guards `pending`
    mutable std::condition_variable finished;
};

namespace {

// A decode left out of a run for the memory cap has its scale negated, so
// that it does not run; this gives it back.
void restore_scales(ImageDecodes& entry)
{
    for (Decode& d : entry.decodes)
        d.scale = std::abs(d.scale);
}

void decode_image(gpointer data, gpointer user_data)
{
    auto* entry = static_cast<ImageDecodes*>(data);
    auto* decodes = static_cast<KvGfxViewDecodes*>(user_data);
    for (Decode& d : entry->decodes) {
        if (!d.pixels && d.scale > 0)
            d.pixels = kv_image_decompress_to_pixels_scaled(entry->image, d.scale, &d.width, &d.height);
    }
    restore_scales(*entry);
    // Failures are met again, and reported, where the pixels are needed;
    // the pool's thread keeps no text behind.
    kv_error_clear();
    std::lock_guard<std::mutex> guard(decodes->lock);
    entry->pending = false;
    decodes->finished.notify_all();
}

// Waits for every decode handed to the pool, and ends the pool.
void finish_running(KvGfxViewDecodes* decodes)
{
    if (!decodes->pool)
        return;
    g_thread_pool_free(decodes->pool, FALSE, TRUE);
    decodes->pool = nullptr;
}

}  // namespace

int kv_gfx_view_decode_scale(gint32 image_width, gint32 image_height, double needed_width, double needed_height)
{
    int scale = 1;
    while (scale < largest_scale && reduced_side(image_width, scale * 2) >= needed_width
           && reduced_side(image_height, scale * 2) >= needed_height)
        scale *= 2;
    return scale;
}

KvGfxViewDecodes* kv_gfx_view_decodes_new(void)
{
    return new KvGfxViewDecodes();
}

void kv_gfx_view_decodes_destroy(KvGfxViewDecodes* decodes)
{
    if (!decodes)
        return;
    finish_running(decodes);
    for (ImageDecodes& entry : decodes->images) {
        for (Decode& d : entry.decodes)
            g_free(d.pixels);
    }
    delete decodes;
}

void kv_gfx_view_decodes_want(KvGfxViewDecodes* decodes, KvImage* image, int scale)
{
    // The shared full decode serves as it is.
    if (scale == 1 && image->decompressed)
        return;
    // The list may move: the pool must not hold on to it.
    finish_running(decodes);
    auto entry = std::find_if(decodes->images.begin(), decodes->images.end(),
                              [image](const ImageDecodes& e) { return e.image == image; });
    if (entry == decodes->images.end()) {
        decodes->images.push_back({image, {}, false});
        entry = decodes->images.end() - 1;
    }
    const bool asked = std::any_of(entry->decodes.begin(), entry->decodes.end(),
                                   [scale](const Decode& d) { return d.scale == scale; });
    if (!asked)
        entry->decodes.push_back({scale, nullptr, 0, 0});
}

void kv_gfx_view_decodes_run(KvGfxViewDecodes* decodes)
{
    finish_running(decodes);
    // What is held already counts against the cap; a decode that would not
    // fit beside it is left for later (its negated scale keeps it from
    // running).
    const guint64 cap = kv_pixelbuf_get_memory_cap();
    guint64 held = 0;
    std::vector<ImageDecodes*> work;
    for (ImageDecodes& entry : decodes->images) {
        bool any = false;
        for (Decode& d : entry.decodes) {
            const guint64 size = guint64(reduced_side(entry.image->width, d.scale))
                * guint64(reduced_side(entry.image->height, d.scale)) * 4;
            if (d.pixels || held + size <= cap) {
                held += size;
                any = any || !d.pixels;
            } else {
                d.scale = -d.scale;
            }
        }
        if (any)
            work.push_back(&entry);
        else
            restore_scales(entry);
    }
    if (work.empty())
        return;
    const guint threads = std::min({max_threads, std::max(1u, g_get_num_processors()), guint(work.size())});
    decodes->pool = g_thread_pool_new(decode_image, decodes, gint(threads), TRUE, nullptr);
    for (ImageDecodes* entry : work) {
        if (!decodes->pool) {
            // Left to be decoded when needed.
            restore_scales(*entry);
            continue;
        }
        entry->pending = true;
        g_thread_pool_push(decodes->pool, entry, nullptr);
    }
}

const guint32* kv_gfx_view_decodes_find(const KvGfxViewDecodes* decodes, const KvImage* image, int scale,
                                        gint32* width, gint32* height)
{
    if (!decodes)
        return nullptr;
    for (const ImageDecodes& entry : decodes->images) {
        if (entry.image != image)
            continue;
        {
            std::unique_lock<std::mutex> guard(decodes->lock);
            decodes->finished.wait(guard, [&entry] { return !entry.pending; });
        }
        for (const Decode& d : entry.decodes) {
            if (d.scale == scale && d.pixels) {
                *width = d.width;
                *height = d.height;
                return d.pixels;
            }
        }
    }
    return nullptr;
}
