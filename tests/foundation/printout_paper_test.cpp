/*
 * Checks the fixed table of four paper sizes: name, width and height in both orientations, Windows
 * identifier and PWG media name for each index, and lookup by name. It also checks the fallback to
 * A4, index 1 and the default, for unknown names and for out-of-range indices.
 */
#include "foundation/printout_paper.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PrintoutPaper, Table)
{
    struct Row {
        const char* name;
        int width;
        int height;
        int win32;
        const char* pwg;
    } rows[] = {
        {"A3", 842, 1190, 8, "iso_a3_297x420mm"},
        {"A4", 595, 842, 9, "iso_a4_210x297mm"},
        {"Legal", 612, 1008, 5, "na_legal_8.5x14in"},
        {"Letter", 612, 792, 1, "na_letter_8.5x11in"},
    };
    ASSERT_EQ(kv_printout_paper_get_count(), 4);
    EXPECT_EQ(kv_printout_paper_get_default(), 1);
    for (int i = 0; i < 4; i++) {
        const Row& row = rows[i];
        EXPECT_STREQ(kv_printout_paper_get_name(i), row.name);
        EXPECT_EQ(kv_printout_paper_get_for_name(row.name), i);
        EXPECT_EQ(kv_printout_paper_get_width(i, 0), row.width) << row.name;
        EXPECT_EQ(kv_printout_paper_get_height(i, 0), row.height) << row.name;
        // Orientation 1 swaps width and height.
        EXPECT_EQ(kv_printout_paper_get_width(i, 1), row.height) << row.name;
        EXPECT_EQ(kv_printout_paper_get_height(i, 1), row.width) << row.name;
        EXPECT_EQ(kv_printout_paper_get_win32_identifier(i), row.win32) << row.name;
        EXPECT_STREQ(kv_printout_paper_get_pwg_media_name(i), row.pwg);
    }
    // Only 1 is landscape.
    EXPECT_EQ(kv_printout_paper_get_width(1, 2), 595);
    // Orientations 2 and -1 keep A4 at its portrait width 595 and height 842.
    EXPECT_EQ(kv_printout_paper_get_height(1, -1), 842);
}

TEST(PrintoutPaper, UnknownNamesAndIndicesGiveA4)
{
    // Name lookup is exact: case, trailing blanks or newlines, an empty string and a null pointer
    // all miss and give index 1.
    for (const char* name : {"Tabloid", "a4", "A4 ", "", "Letter\n"})
        EXPECT_EQ(kv_printout_paper_get_for_name(name), 1) << name;
    EXPECT_EQ(kv_printout_paper_get_for_name(nullptr), 1);
    // Out-of-range indices give every A4 value, including the swapped width in orientation 1.
    for (int index : {-1, 4, 1000}) {
        EXPECT_STREQ(kv_printout_paper_get_name(index), "A4") << index;
        EXPECT_EQ(kv_printout_paper_get_width(index, 1), 842) << index;
        EXPECT_EQ(kv_printout_paper_get_win32_identifier(index), 9) << index;
        EXPECT_STREQ(kv_printout_paper_get_pwg_media_name(index), "iso_a4_210x297mm") << index;
    }
}

TEST(PrintoutPaper, OrientationNames)
{
    // Any orientation but 1 is named Portrait, negative ones included.
    EXPECT_STREQ(kv_printout_paper_orientation_get_name(1), "Landscape");
    for (int orientation : {0, 2, -1})
        EXPECT_STREQ(kv_printout_paper_orientation_get_name(orientation), "Portrait") << orientation;
}

}  // namespace
