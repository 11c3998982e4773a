#pragma once

// The memory cap of pixel buffers, which also bounds other memory sized
// from a file's contents, set for the length of a test.

#include "foundation/pixelbuf.h"

#include <glib.h>

namespace kvtest {

// Restores the default memory cap of pixel buffers when it ends.
class PixelCapScope {
public:
    explicit PixelCapScope(guint64 cap) { kv_pixelbuf_set_memory_cap(cap); }
    ~PixelCapScope() { kv_pixelbuf_set_memory_cap(0); }
    PixelCapScope(const PixelCapScope&) = delete;
    PixelCapScope& operator=(const PixelCapScope&) = delete;
};

inline constexpr char out_of_memory_text[] = "The program has run out of memory.";

}  // namespace kvtest
