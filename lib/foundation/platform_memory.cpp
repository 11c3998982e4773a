#include "foundation/platform_memory.h"

#include <sys/mman.h>

namespace {

// The 2 MiB-aligned part of a buffer; the edges stay on small pages.
struct HugeSpan {
    void* start;
    gsize length;
};

HugeSpan huge_span(void* buffer, gsize bytes)
{
    constexpr guintptr huge = guintptr{2} << 20;
    const guintptr start = (guintptr(buffer) + huge - 1) & ~(huge - 1);
    const guintptr end = (guintptr(buffer) + bytes) & ~(huge - 1);
    return end > start ? HugeSpan{reinterpret_cast<void*>(start), end - start} : HugeSpan{};
}

void advise(void* buffer, gsize bytes, int advice)
{
    const HugeSpan span = huge_span(buffer, bytes);
    // Only a hint: a refusal leaves the buffer as it was.
    if (span.length)
        madvise(span.start, span.length, advice);
}

}  // namespace

void kv_platform_prefer_huge_pages(void* buffer, gsize bytes)
{
    advise(buffer, bytes, MADV_HUGEPAGE);
}

void kv_platform_release_memory(void* buffer, gsize bytes)
{
    advise(buffer, bytes, MADV_DONTNEED);
}
