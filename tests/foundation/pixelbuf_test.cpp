/*
 * Checks pixel-buffer sizing and allocation. A buffer takes four bytes per pixel, and the size is
 * computed in 64 bits. A side above 0x1000000, or any negative side, gives one range message. A
 * zero side gives no buffer and no message. Requests over a memory cap fail as out of memory
 * before anything is allocated. The cap defaults to physical memory clipped to 4 GiB. It can be
 * changed, with zero restoring the default, and PixelCapScope sets it for one test.
 */
#include "image_test_helpers.h"

#include "foundation/error.h"
#include "foundation/pixelbuf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

using kvtest::PixelCapScope;
using kvtest::Pixels;

// The one message shared by every range failure of size, check and allocation.
constexpr char range_text[] = "Pixel buffer dimension out of range.";

TEST(PixelBuffer, SizeIsFourBytesPerPixelIn64Bits)
{
    struct Case {
        gint32 width, height;
        guint64 size;
    };
    // The last case is 2^24 × 2^24 × 4 = 2^50 bytes. It is still inside the side limit, and only a
    // 64-bit product holds it.
    const Case cases[] = {
        {1, 1, 4},
        {640, 480, 1228800},
        {0, 500, 0},
        {0x1000000, 1, guint64{0x1000000} * 4},
        {0x1000000, 0x1000000, guint64{0x1000000} * 0x1000000 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The error text is primed so the test proves a valid size writes no message.
        kv_error_set("untouched");
        EXPECT_EQ(kv_pixelbuf_calculate_size(c.width, c.height), c.size);
        EXPECT_STREQ(kv_error_get(), "untouched");
    }
}

TEST(PixelBuffer, SidesBeyondTheLimitOrNegativeAreOutOfRange)
{
    struct Case {
        gint32 width, height;
    };
    // G_MININT32 with a zero height must still be rejected, so the sign is checked even when the
    // product would be zero. G_MAXINT32 is far past the side limit.
    const Case cases[] = {{0x1000001, 1}, {1, 0x1000001}, {-1, 10}, {10, -1}, {G_MININT32, 0}, {G_MAXINT32, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        kv_error_clear();
        EXPECT_EQ(kv_pixelbuf_calculate_size(c.width, c.height), 0u);
        EXPECT_STREQ(kv_error_get(), range_text);
        kv_error_clear();
        EXPECT_FALSE(kv_pixelbuf_check_size(c.width, c.height));
        EXPECT_STREQ(kv_error_get(), range_text);
        kv_error_clear();
        EXPECT_EQ(kv_pixelbuf_try_alloc(c.width, c.height), nullptr);
        EXPECT_STREQ(kv_error_get(), range_text);
        // A range failure must not be mistaken for running out of memory.
        EXPECT_FALSE(kv_error_did_run_out_of_memory());
    }
}

TEST(PixelBuffer, ZeroSideGivesNoBufferAndNoMessage)
{
    kv_error_set("untouched");
    EXPECT_EQ(kv_pixelbuf_try_alloc(0, 100), nullptr);
    EXPECT_EQ(kv_pixelbuf_try_alloc(100, 0), nullptr);
    // A zero-sized request is valid for check_size, yet try_alloc still returns no buffer.
    EXPECT_TRUE(kv_pixelbuf_check_size(0, 0));
    EXPECT_STREQ(kv_error_get(), "untouched");
}

TEST(PixelBuffer, AllocatesZeroFilledWords)
{
    // A 7 × 3 buffer holds 21 words, all expected to be zero.
    Pixels pixels(kv_pixelbuf_try_alloc(7, 3));
    ASSERT_TRUE(pixels) << kv_error_get();
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(pixels.get()[i], 0u);
    pixels.get()[20] = 0xFFFFFFFF;  // the whole size is usable
}

TEST(PixelBuffer, DefaultMemoryCapIsPhysicalMemoryAtMostFourGiB)
{
    // Physical memory is the page count times the page size; 4 << 30 is 4 GiB.
    const guint64 physical = guint64(sysconf(_SC_PHYS_PAGES)) * guint64(sysconf(_SC_PAGESIZE));
    EXPECT_EQ(kv_pixelbuf_get_memory_cap(), std::min(physical, guint64{4} << 30));
}

// Linux would grant these and kill the process later: they must be refused
// before anything is allocated (the sanitizer aborts on such an attempt).
TEST(PixelBuffer, BuffersBeyondTheMemoryCapFailAsOutOfMemoryBeforeAllocating)
{
    kv_error_clear();
    // 2^50 bytes is within the side limits but above any cap of at most 4 GiB.
    EXPECT_EQ(kv_pixelbuf_try_alloc(0x1000000, 0x1000000), nullptr);
    EXPECT_STREQ(kv_error_get(), kvtest::out_of_memory_text);
    EXPECT_TRUE(kv_error_did_run_out_of_memory());

    // With a 4096-byte cap, 32 × 32 × 4 = 4096 fits exactly, while 33 × 32 × 4 = 4224 does not.
    // check_size applies the same cap.
    PixelCapScope cap(4096);
    Pixels at_cap(kv_pixelbuf_try_alloc(32, 32));
    EXPECT_TRUE(at_cap) << kv_error_get();
    kv_error_clear();
    EXPECT_EQ(kv_pixelbuf_try_alloc(33, 32), nullptr);
    EXPECT_TRUE(kv_error_did_run_out_of_memory());
    EXPECT_FALSE(kv_pixelbuf_check_size(32, 33));
    EXPECT_TRUE(kv_pixelbuf_check_size(32, 32));
}

TEST(PixelBuffer, ZeroRestoresTheDefaultCap)
{
    // The cap in force before the change is taken as the default to compare against after zero is
    // set.
    const guint64 fallback = kv_pixelbuf_get_memory_cap();
    kv_pixelbuf_set_memory_cap(100);
    EXPECT_EQ(kv_pixelbuf_get_memory_cap(), 100u);
    kv_pixelbuf_set_memory_cap(0);
    EXPECT_EQ(kv_pixelbuf_get_memory_cap(), fallback);
}

}  // namespace
