/*
 * Checks the natural-order comparisons, in which digit runs compare by value, along with the
 * variants that ignore leading zeros, case, or both. It also checks that kv_util_natural_compare
 * sorts a mixed list into a fixed order that stays consistent when the arguments are swapped.
 */
#include "foundation/strnatcmp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(NaturalOrder, Variants)
{
    // Each case names the comparison to call, so one table covers all four variants. Results are
    // compared with exactly -1, 0 or 1.
    struct Case {
        int (*compare)(const char*, const char*);
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {strnatcmp, "a2", "a10", -1},
        {strnatcmp, "a10", "a2", 1},
        {strnatcmp, "x07", "x7", -1},
        {strnatzerocmp, "x07", "x7", 0},
        {strnatcasecmp, "A1", "a1", 0},
        {strnatcmp, "A1", "a1", -1},
        {strnatzerocasecmp, "X007", "x7", 0},
        {strnatcmp, "1.010", "1.02", -1},   // leading zero: left-aligned
        {strnatcmp, "a  1", "a1", 0},       // white space skipped
        {strnatcmp, "\xe9", "a", -1},       // high bytes sort before ASCII
        {strnatcmp, "", "", 0},
        {strnatcmp, "abc", "abcd", -1},
        {strnatcmp, "123", "124", -1},
        {strnatcmp, "99", "100", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(NaturalOrder, SystemOrderIsTotal)
{
    std::vector<std::string> codes = {"a2", "10", "A2", "02", "9", "2", "b", "x7", "x07", "X7"};
    std::sort(codes.begin(), codes.end(), [](const std::string& a, const std::string& b) {
        return kv_util_natural_compare(a.c_str(), b.c_str()) < 0;
    });
    // Strings equal by value are still told apart: 02 comes before 2, A2 before a2, and x07, X7,
    // x7 sort in that order.
    std::vector<std::string> expected = {"02", "2", "9", "10", "A2", "a2", "b", "x07", "X7", "x7"};
    EXPECT_EQ(codes, expected);
    // Swapping the arguments must negate the result for every pair, and comparing a string with
    // itself must give 0.
    for (const auto& a : codes) {
        for (const auto& b : codes)
            EXPECT_EQ(kv_util_natural_compare(a.c_str(), b.c_str()), -kv_util_natural_compare(b.c_str(), a.c_str()));
    }
}

}  // namespace
