// The text rules of the spacifying widgets: no display needed.
#include "foundation/guards.h"
#include "gui/spacify_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One string with the expected result from kv_spacify_text_needs_fixing, once without and once
// with line feeds kept.
struct NeedsFixingCase {
    const char* text;
    int entry;      // expected without line feeds kept
    int text_view;  // expected with line feeds kept
};

TEST(SpacifyText, NeedsFixing)
{
    // Tabs, CR, VT, NEL, no-break and em spaces, the line separator, characters outside Latin-1,
    // invalid UTF-8 and a cut-off sequence all need fixing. A lone LF is acceptable only when line
    // feeds are kept, whereas CR LF needs fixing either way.
    const NeedsFixingCase cases[] = {
        {"", 0, 0},
        {"plain words", 0, 0},
        {"caf\xc3\xa9 \xc3\x85sa \xc3\xbf", 0, 0},  // Latin-1 letters
        {"a\tb", 1, 1},
        {"a\nb", 1, 0},
        {"a\r\nb", 1, 1},
        {"a\x0b" "b", 1, 1},          // vertical tab
        {"a\xc2\x85" "b", 1, 1},      // next line
        {"a\xc2\xa0" "b", 1, 1},      // no-break space
        {"a\xe2\x80\x83" "b", 1, 1},  // em space
        {"a\xe2\x80\xa8" "b", 1, 1},  // line separator
        {"\xe2\x82\xac", 1, 1},       // euro sign, outside Latin-1
        {"a\xff", 1, 1},              // not UTF-8
        {"\xc3", 1, 1},               // cut-off sequence
    };
    for (const NeedsFixingCase& c : cases) {
        // A length of -1 means the text runs up to its NUL.
        EXPECT_EQ(kv_spacify_text_needs_fixing(c.text, -1, 0), c.entry) << c.text;
        EXPECT_EQ(kv_spacify_text_needs_fixing(c.text, -1, 1), c.text_view) << c.text;
    }
}

struct FixCase {
    const char* text;
    int keep_newlines;
    const char* expected;  // NULL: cannot be fixed
};

TEST(SpacifyText, FixTurnsWhiteSpaceIntoBlanksAndDropsWhatLatin1CannotHold)
{
    // Each white-space character becomes one blank, whatever its byte length: CR LF gives two
    // blanks, or a blank and the kept LF. Characters that Latin-1 cannot hold are dropped, and
    // invalid or cut-off UTF-8 gives null.
    const FixCase cases[] = {
        {"ab\tcd", 0, "ab cd"},
        {"a\r\nb", 0, "a  b"},
        {"a\r\nb", 1, "a \nb"},
        {"\ta\n", 1, " a\n"},
        {"a\xe2\x80\x83" "b", 0, "a b"},         // a three-byte space becomes one blank
        {"a\xc2\xa0\xc2\x85" "b", 1, "a  b"},
        {"x\xe2\x82\xacy", 0, "xy"},              // euro sign dropped
        {"\xf0\x9f\x98\x80", 1, ""},              // an emoji, nothing left
        {"\xc3\xa9t\xc3\xa9", 0, "\xc3\xa9t\xc3\xa9"},
        {"", 0, ""},
        {"a\xff", 0, nullptr},
        {"a\xe2\x82", 1, nullptr},
    };
    for (const FixCase& c : cases) {
        kv::GStr fixed(kv_spacify_fix_text(c.text, -1, c.keep_newlines));
        if (!c.expected) {
            EXPECT_EQ(fixed, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(fixed, nullptr) << c.text;
        EXPECT_STREQ(fixed.get(), c.expected) << c.text;
        // Whatever the fix returns must itself need no fixing in the same newline mode.
        EXPECT_EQ(kv_spacify_text_needs_fixing(fixed.get(), -1, c.keep_newlines), 0) << c.text;
    }
}

TEST(SpacifyText, OnlyTheGivenLengthCounts)
{
    // Bytes: a, tab, b, X, Y, then the three bytes of the euro sign.
    const char text[] = "a\tbXY\xe2\x82\xac";
    // The first 4 bytes include the tab, so fixing is needed.
    EXPECT_EQ(kv_spacify_text_needs_fixing(text, 4, 0), 1);
    // "bXY" stops before the euro sign, so nothing needs fixing.
    EXPECT_EQ(kv_spacify_text_needs_fixing(text + 2, 3, 0), 0);
    kv::GStr fixed(kv_spacify_fix_text(text, 3, 0));
    EXPECT_STREQ(fixed.get(), "a b");
    // A NUL inside the given length is not text.
    EXPECT_EQ(kv_spacify_fix_text("a\0b", 3, 0), nullptr);
}

struct ModeCase {
    const char* text;
    KvSpacifyMode mode;
    const char* expected;
};

TEST(SpacifyText, GetGivesStrippedLatin1)
{
    // In all modes, white space at both ends is stripped. ENTRY turns each inner white-space
    // character into one blank, so "\ta\t\tb\n" gives "a  b". COMPACT collapses each run to one
    // blank. TEXT_VIEW keeps LF, so CR LF becomes " \n". Characters outside Latin-1 are dropped:
    // "café €5" gives "caf\xe9 5".
    const ModeCase cases[] = {
        {"  two   words  ", KV_SPACIFY_ENTRY, "two   words"},
        {"  two   words  ", KV_SPACIFY_ENTRY_COMPACT, "two words"},
        {"\ta\t\tb\n", KV_SPACIFY_ENTRY, "a  b"},
        {"\ta\t\tb\n", KV_SPACIFY_ENTRY_COMPACT, "a b"},
        {" a\t\n b \n", KV_SPACIFY_TEXT_VIEW, "a \n b"},
        {"line one\r\nline two", KV_SPACIFY_TEXT_VIEW, "line one \nline two"},
        {"caf\xc3\xa9 \xe2\x82\xac" "5", KV_SPACIFY_ENTRY, "caf\xe9 5"},
        {"", KV_SPACIFY_ENTRY, ""},
        {"   ", KV_SPACIFY_TEXT_VIEW, ""},
    };
    for (const ModeCase& c : cases) {
        kv::GStr latin1(kv_spacify_text_to_latin1(c.text, c.mode));
        ASSERT_NE(latin1, nullptr) << c.text;
        EXPECT_STREQ(latin1.get(), c.expected) << c.text << " mode " << c.mode;
    }
    // Invalid UTF-8 gives null instead of a string.
    EXPECT_EQ(kv_spacify_text_to_latin1("bad \xff", KV_SPACIFY_ENTRY), nullptr);
}

TEST(SpacifyText, SetShowsStrippedUtf8ThatNeedsNoFixing)
{
    // The input is Latin-1: 0xE9 becomes the UTF-8 é, NEL (0x85) and NBSP (0xA0) count as white
    // space, and ENTRY turns an LF into a blank. The vertical tab at the end of the TEXT_VIEW case
    // is stripped along with the trailing blanks.
    const ModeCase cases[] = {
        {"  a   b  ", KV_SPACIFY_ENTRY, "a   b"},
        {"  a   b  ", KV_SPACIFY_ENTRY_COMPACT, "a b"},
        {"\xe9t\xe9\t\x85x", KV_SPACIFY_ENTRY, "\xc3\xa9t\xc3\xa9  x"},
        {"a\xa0\xa0" "b", KV_SPACIFY_ENTRY_COMPACT, "a b"},
        {"  a\tb\nc\x0b  ", KV_SPACIFY_TEXT_VIEW, "a b\nc"},
        {"a\nb", KV_SPACIFY_ENTRY, "a b"},
        {"", KV_SPACIFY_TEXT_VIEW, ""},
    };
    for (const ModeCase& c : cases) {
        kv::GStr shown(kv_spacify_text_from_latin1(c.text, c.mode));
        EXPECT_STREQ(shown.get(), c.expected) << c.text << " mode " << c.mode;
        // The shown text must pass the check for its own mode, with line feeds kept only for the
        // text view.
        EXPECT_EQ(kv_spacify_text_needs_fixing(shown.get(), -1, c.mode == KV_SPACIFY_TEXT_VIEW), 0) << c.text;
    }
}

}  // namespace
