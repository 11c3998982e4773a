/*
 * Exercises the kv_sticky table, which files a value pointer under an address key plus an integer
 * slot. Each test adds entries, then checks which one a lookup returns and what each kind of
 * removal takes away.
 */
#include "foundation/sticky.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Sticky, FirstEntryWinsUntilRemoved)
{
    int key = 0;
    int first = 0, second = 0, other = 0;
    kv_sticky_add(&key, 0, &first);
    // This is a second entry under the same key and slot. get keeps returning the one added first,
    // and this one only shows once that first entry is removed.
    kv_sticky_add(&key, 0, &second);
    kv_sticky_add(&key, 1, &other);
    EXPECT_EQ(kv_sticky_get(&key, 0), &first);
    EXPECT_EQ(kv_sticky_get(&key, 1), &other);
    EXPECT_EQ(kv_sticky_get(&key, 2), nullptr);

    EXPECT_TRUE(kv_sticky_remove(&key, &first));
    EXPECT_EQ(kv_sticky_get(&key, 0), &second);
    // Removing an entry that is already gone returns false, so the result tells whether anything
    // was found.
    EXPECT_FALSE(kv_sticky_remove(&key, &first));

    // Removing by key drops the remaining entry of slot 0 only; slot 1 of the same key is
    // untouched until it is removed on its own.
    EXPECT_TRUE(kv_sticky_remove_for_key(&key, 0));
    EXPECT_EQ(kv_sticky_get(&key, 0), nullptr);
    EXPECT_FALSE(kv_sticky_remove_for_key(&key, 0));
    EXPECT_EQ(kv_sticky_get(&key, 1), &other);
    EXPECT_TRUE(kv_sticky_remove_for_key(&key, 1));
    EXPECT_EQ(kv_sticky_get(&key, 1), nullptr);
}

TEST(Sticky, KeysSharingABucketStayApart)
{
    // Addresses 2048 bytes apart fall into the same bucket.
    alignas(8) static char block[4096];
    const void* a = block;
    const void* b = block + 2048;
    int va = 0, vb = 0;
    kv_sticky_add(a, 7, &va);
    kv_sticky_add(b, 7, &vb);
    EXPECT_EQ(kv_sticky_get(a, 7), &va);
    EXPECT_EQ(kv_sticky_get(b, 7), &vb);
    // Removal matches the key as well as the value. va was added under a, so asking b to drop it
    // fails and leaves both entries in place.
    EXPECT_FALSE(kv_sticky_remove(b, &va));
    EXPECT_TRUE(kv_sticky_remove(a, &va));
    EXPECT_EQ(kv_sticky_get(a, 7), nullptr);
    EXPECT_EQ(kv_sticky_get(b, 7), &vb);
    EXPECT_TRUE(kv_sticky_remove(b, &vb));
}

TEST(Sticky, ManyKeys)
{
    // Each of the 2000 ints is a key, and its mirror keys[1999 - i] is its value. Even keys go by
    // remove_for_key and odd ones by remove, so both removal paths run on a large table.
    std::vector<int> keys(2000);
    for (size_t i = 0; i < keys.size(); ++i)
        kv_sticky_add(&keys[i], 0, &keys[keys.size() - 1 - i]);
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(kv_sticky_get(&keys[i], 0), &keys[keys.size() - 1 - i]);
    for (size_t i = 0; i < keys.size(); i += 2)
        ASSERT_TRUE(kv_sticky_remove_for_key(&keys[i], 0));
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_EQ(kv_sticky_get(&keys[i], 0), i % 2 ? &keys[keys.size() - 1 - i] : nullptr);
    for (size_t i = 1; i < keys.size(); i += 2)
        ASSERT_TRUE(kv_sticky_remove(&keys[i], &keys[keys.size() - 1 - i]));
}

}  // namespace
