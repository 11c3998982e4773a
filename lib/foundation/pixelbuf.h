#pragma once

// Pixel buffers: one 32-bit word per pixel, 0xAARRGGBB in the machine's byte
// order (cairo's ARGB32 and RGB24 layouts), rows packed back to back
// (stride = 4 x width bytes). Buffers are freed with g_free.

#include <glib.h>

// The largest width or height of a buffer.
inline constexpr guint32 KV_PIXELBUF_MAX_SIDE = 0x1000000;

// width x height x 4 in 64 bits. A side that, taken as unsigned, is larger
// than KV_PIXELBUF_MAX_SIDE gives 0 and "Pixel buffer dimension out of
// range.".
guint64 kv_pixelbuf_calculate_size(gint32 width, gint32 height);
// 1 when a buffer of that size may be allocated: the sides as above, and a
// size within the memory cap, else the out-of-memory mark. A zero side is
// fine (size 0).
int kv_pixelbuf_check_size(gint32 width, gint32 height);
// A new zero-filled buffer. NULL after the checks above or a failed
// allocation (out-of-memory mark); NULL without a message of its own for a
// zero side.
guint32* kv_pixelbuf_try_alloc(gint32 width, gint32 height);
// The same, not cleared, for a caller that writes every pixel itself: a
// large buffer reused from the heap is not written twice, and a large one
// asks for huge pages (see platform_memory.h).
guint32* kv_pixelbuf_try_alloc_uncleared(gint32 width, gint32 height);

// The largest buffer in bytes: the physical memory, at most 4 GiB. Linux
// grants allocations it cannot back and kills the process later, so larger
// requests are refused before they are made. Tests set another cap (0
// restores the default).
guint64 kv_pixelbuf_get_memory_cap(void);
void kv_pixelbuf_set_memory_cap(guint64 cap);
