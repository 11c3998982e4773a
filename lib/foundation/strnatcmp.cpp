/*
 * Natural-order string comparison: `compare` walks both texts in step, skipping white space (and,
 * in the zero variants, zeros) before each step, hands digit runs to `compare_left` or
 * `compare_right`, and otherwise compares single bytes. The four public variants differ only in
 * case folding and zero skipping, and `kv_util_natural_compare` runs them from loosest to
 * strictest, with `strcmp` last, so that only distinct texts compare unequal.
 */
#include "foundation/strnatcmp.h"

#include <string.h>

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char to_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Digit runs with a leading zero compare digit by digit from the left, as
// fractional parts do.
int compare_left(const char* a, const char* b)
{
    // Stops at the first differing digit, so "012" against "01" gives 1 only because the second
    // run ends first.
    for (;; ++a, ++b) {
        bool da = is_digit(*a), db = is_digit(*b);
        if (!da && !db)
            return 0;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (*a < *b)
            return -1;
        if (*a > *b)
            return 1;
    }
}

// Other digit runs compare as whole numbers: the longer run is larger, and
// between runs of equal length the first differing digit decides.
int compare_right(const char* a, const char* b)
{
    // Holds the first digit difference, which decides only if both runs end together: "19" against
    // "25" gives -1, but "123" against "45" gives 1 because the longer run wins.
    int bias = 0;
    for (;; ++a, ++b) {
        bool da = is_digit(*a), db = is_digit(*b);
        if (!da && !db)
            return bias;
        if (!da)
            return -1;
        if (!db)
            return 1;
        if (*a < *b) {
            if (!bias)
                bias = -1;
        } else if (*a > *b) {
            if (!bias)
                bias = 1;
        }
    }
}

int compare(const char* a, const char* b, bool fold_case, bool skip_zeros)
{
    size_t ai = 0, bi = 0;
    for (;;) {
        char ca = a[ai], cb = b[bi];
        // Skipped characters need not match, so "a b" and "ab" compare equal here.
        while (is_space(ca) || (skip_zeros && ca == '0'))
            ca = a[++ai];
        while (is_space(cb) || (skip_zeros && cb == '0'))
            cb = b[++bi];

        // With `skip_zeros` no run can start with '0' here, so `compare_left` is used only in the
        // plain variants. A result of 0 falls through to the byte comparison below, and the loop
        // then moves on one character at a time inside the run.
        if (is_digit(ca) && is_digit(cb)) {
            int result = (ca == '0' || cb == '0') ? compare_left(a + ai, b + bi) : compare_right(a + ai, b + bi);
            if (result != 0)
                return result;
        }

        // Both texts ended together; if only one ended, its NUL goes through the byte comparison.
        if (!ca && !cb)
            return 0;

        if (fold_case) {
            ca = to_upper(ca);
            cb = to_upper(cb);
        }
        // Compared as signed bytes: bytes from 0x80 up sort before ASCII.
        signed char sa = static_cast<signed char>(ca), sb = static_cast<signed char>(cb);
        if (sa < sb)
            return -1;
        if (sa > sb)
            return 1;
        ++ai;
        ++bi;
    }
}

}  // namespace

int strnatcmp(const char* a, const char* b)
{
    return compare(a, b, false, false);
}

int strnatcasecmp(const char* a, const char* b)
{
    return compare(a, b, true, false);
}

int strnatzerocmp(const char* a, const char* b)
{
    return compare(a, b, false, true);
}

int strnatzerocasecmp(const char* a, const char* b)
{
    return compare(a, b, true, true);
}

int kv_util_natural_compare(const char* a, const char* b)
{
    // Each stricter comparison runs only on a tie: "007" and "7" tie when zeros are skipped, then
    // `strnatcasecmp` puts "007" first; "A" and "a" tie until `strnatzerocmp`, which puts "A"
    // first.
    int result = strnatzerocasecmp(a, b);
    if (!result)
        result = strnatcasecmp(a, b);
    if (!result)
        result = strnatzerocmp(a, b);
    if (!result)
        result = strnatcmp(a, b);
    if (!result) {
        int c = strcmp(a, b);
        // `strcmp` may return any magnitude, so it is reduced to -1, 0 or 1.
        result = c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return result;
}
