/*
 * Checks point-in-rectangle tests, copying, and emptying of KvRectangle.
 */
#include "foundation/rectangle.h"

#include <gtest/gtest.h>

namespace {

TEST(Rectangle, Test)
{
    // The rectangle covers x and y from 10 up to but not including 15, so 14 is inside and 15 is
    // outside.
    KvRectangle r = {10, 10, 5, 5};
    struct Case {
        int x, y;
        bool inside;
    } cases[] = {
        {10, 10, true}, {14, 14, true},  {15, 10, false}, {10, 15, false},
        {9, 12, false}, {12, 9, false},  {12, 12, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv_rectangle_test(&r, c.x, c.y) != 0, c.inside) << c.x << "," << c.y;

    // At the end of the integer range the right edge does not wrap.
    KvRectangle edge = {G_MAXINT32 - 1, 0, 10, 10};
    // Here x + width would exceed G_MAXINT32, yet the last column still counts as inside.
    EXPECT_TRUE(kv_rectangle_test(&edge, G_MAXINT32, 5));
}

TEST(Rectangle, EmptyAndCopy)
{
    KvRectangle r = {1, 2, 3, 4};
    KvRectangle copy;
    kv_rectangle_copy(&copy, &r);
    EXPECT_EQ(copy.x, 1);
    EXPECT_EQ(copy.y, 2);
    EXPECT_EQ(copy.width, 3);
    EXPECT_EQ(copy.height, 4);
    kv_rectangle_set_empty(&r);
    EXPECT_EQ(r.x | r.y | r.width | r.height, 0);
    // A zero-size rectangle contains no point, not even its own origin.
    EXPECT_FALSE(kv_rectangle_test(&r, 0, 0));
    // The copy still covers x 1 to 3 and y 2 to 5, so emptying the source left it untouched.
    EXPECT_TRUE(kv_rectangle_test(&copy, 3, 5));
}

}  // namespace
