#include "foundation/platform_memory.h"

#include "foundation/guards.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

constexpr gsize huge_page = gsize{2} << 20;

TEST(PlatformMemory, HugePagesLeaveTheContentsAlone)
{
    const gsize bytes = 3 * huge_page + 12345;
    kv::GPtr<guint8> buffer(static_cast<guint8*>(g_malloc(bytes)));
    std::fill(buffer.get(), buffer.get() + bytes, guint8(0xAB));
    kv_platform_prefer_huge_pages(buffer.get(), bytes);
    EXPECT_EQ(std::count(buffer.get(), buffer.get() + bytes, guint8(0xAB)), gssize(bytes));
}

TEST(PlatformMemory, ReleasedMemoryReadsAsZeroWithinTheBufferAlone)
{
    // Guards on both sides that are not part of the released buffer.
    const gsize bytes = 3 * huge_page + 12345;
    kv::GPtr<guint8> block(static_cast<guint8*>(g_malloc(bytes + 2 * huge_page)));
    std::fill(block.get(), block.get() + bytes + 2 * huge_page, guint8(0xAB));
    guint8* buffer = block.get() + huge_page - 1;
    kv_platform_release_memory(buffer, bytes);
    const gsize zeros = gsize(std::count(buffer, buffer + bytes, guint8(0)));
    // The whole huge pages inside the buffer at least: two of three when it
    // does not start on one.
    EXPECT_GE(zeros, 2 * huge_page);
    EXPECT_EQ(zeros + gsize(std::count(buffer, buffer + bytes, guint8(0xAB))), bytes);
    EXPECT_TRUE(std::all_of(block.get(), buffer, [](guint8 b) { return b == 0xAB; }));
    EXPECT_TRUE(std::all_of(buffer + bytes, block.get() + bytes + 2 * huge_page, [](guint8 b) { return b == 0xAB; }));
}

}  // namespace
