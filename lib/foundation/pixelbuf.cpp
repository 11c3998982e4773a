/*
 * Sizes and allocates 32-bit-per-pixel buffers. Each side is checked against the largest allowed,
 * and the byte size against a memory cap taken from physical memory unless one has been set. Both
 * allocators share one checking path and differ only in whether the memory is zeroed.
 */
#include "foundation/pixelbuf.h"

#include "foundation/error.h"
#include "foundation/platform_memory.h"

#include <unistd.h>

#include <algorithm>

namespace {

// 4 GiB.
constexpr guint64 fixed_memory_cap = guint64{4} << 30;

guint64 memory_cap_override = 0;

// Recomputed on each call: 2 GiB of physical memory gives a 2 GiB cap, 16 GiB gives 4 GiB, and 4
// GiB when sysconf cannot tell.
guint64 default_memory_cap()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0)
        return fixed_memory_cap;
    return std::min(fixed_memory_cap, guint64(pages) * guint64(page_size));
}

// Sides are taken as unsigned, so a negative one is out of range too.
bool sides_in_range(gint32 width, gint32 height)
{
    // -1 becomes 0xFFFFFFFF here and fails. At the largest sides, 2^24 × 2^24 × 4 = 2^50 bytes, so
    // the 64-bit product in kv_pixelbuf_calculate_size cannot overflow.
    if (static_cast<guint32>(width) <= KV_PIXELBUF_MAX_SIDE && static_cast<guint32>(height) <= KV_PIXELBUF_MAX_SIDE)
        return true;
    kv_error_set("Pixel buffer dimension out of range.");
    return false;
}

}  // namespace

guint64 kv_pixelbuf_calculate_size(gint32 width, gint32 height)
{
    if (!sides_in_range(width, height))
        return 0;
    return guint64(width) * guint64(height) * 4;
}

int kv_pixelbuf_check_size(gint32 width, gint32 height)
{
    if (!sides_in_range(width, height))
        return 0;
    if (kv_pixelbuf_calculate_size(width, height) > kv_pixelbuf_get_memory_cap()) {
        kv_error_set_out_of_memory();
        return 0;
    }
    return 1;
}

namespace {

guint32* try_alloc(gint32 width, gint32 height, gpointer (*allocate)(gsize))
{
    if (!kv_pixelbuf_check_size(width, height))
        return nullptr;
    const guint64 size = kv_pixelbuf_calculate_size(width, height);
    // A zero side passes the check with size 0; no buffer is made and no message set.
    if (size == 0)
        return nullptr;
    auto* pixels = static_cast<guint32*>(allocate(size));
    if (!pixels)
        kv_error_set_out_of_memory();
    return pixels;
}

}  // namespace

guint32* kv_pixelbuf_try_alloc(gint32 width, gint32 height)
{
    return try_alloc(width, height, g_try_malloc0);
}

guint32* kv_pixelbuf_try_alloc_uncleared(gint32 width, gint32 height)
{
    guint32* pixels = try_alloc(width, height, g_try_malloc);
    // The caller writes the buffer whole at once.
    if (pixels)
        kv_platform_prefer_huge_pages(pixels, kv_pixelbuf_calculate_size(width, height));
    return pixels;
}

guint64 kv_pixelbuf_get_memory_cap(void)
{
    return memory_cap_override ? memory_cap_override : default_memory_cap();
}

void kv_pixelbuf_set_memory_cap(guint64 cap)
{
    memory_cap_override = cap;
}
