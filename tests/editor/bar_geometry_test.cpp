/*
 * Checks the geometry behind the Editor's bars without drawing: the palette order, which swatch,
 * line type, pattern code or symbol lies under a point, where swatches sit, how pattern codes pack
 * a number and a level, which pattern cells are marked, and the bar sizes. The expected numbers
 * follow fixed grids traced in the comments below.
 */
#include "editor/bar_geometry.h"

#include "gfx/gfx_pattern.h"
#include "gfx/gfx_symbol.h"

#include <gtest/gtest.h>

namespace {

TEST(BarGeometryTest, PaletteHoldsTheMarkColoursInBarOrder)
{
    const guint32 expected[] = {0xFF0000, 0xFF7F00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x3F3F3F,
                                0xDFDFDF, 0x7F0000, 0x7F3F00, 0x7F7F00, 0x007F00, 0x007F7F, 0x00007F, 0x7F007F,
                                0x000000, 0x7F7F7F};
    for (int i = 0; i < palette_color_count; i++)
        EXPECT_EQ(palette_colors[i], expected[i]) << i;
}

struct PointCase {
    int x, y, expected;
};

// Swatches are 22 pixels on a 26-pixel pitch from 6, nine to a row, two rows: swatch 8 covers x
// 214 to 235, so 236 is outside.
TEST(BarGeometryTest, ColourBarPicksTheSwatchUnderThePress)
{
    const PointCase cases[] = {
        {6, 6, 0},      // first pixel of the first swatch
        {27, 27, 0},    // last pixel of the first swatch
        {28, 6, -1},    // between swatches
        {5, 6, -1},     // before the first swatch
        {6, 28, -1},    // between the rows
        {32, 6, 1},     {214, 6, 8},    {235, 27, 8},  {236, 6, -1},
        {6, 32, 9},     {6, 53, 9},     {6, 54, -1},   {214, 53, 17},
        {-1, -1, -1},   {300, 30, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(color_bar_entry_at(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(BarGeometryTest, ColourSwatchPositions)
{
    int x, y;
    // Positions sit two pixels before the hit area: entry 17, row 1, column 8, is at (212, 30)
    // while presses count from (214, 32).
    color_bar_swatch_position(0, &x, &y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 4);
    color_bar_swatch_position(17, &x, &y);
    EXPECT_EQ(x, 4 + 26 * 8);
    EXPECT_EQ(y, 30);
}

struct LineTypeCase {
    int along, has_none, expected;
};

// The cell is (along − 2) / 30 truncated toward zero: −27 gives 0, −28 gives −1, 62 gives 2, out
// of range. With the none choice, the first cell reports 2 and the line types move one cell along.
TEST(BarGeometryTest, LineTypeBarMapsCellsToLineTypes)
{
    const LineTypeCase cases[] = {
        {0, 0, 0},    // within 2 pixels of the start: the first cell
        {-27, 0, 0},  // still truncated to cell 0
        {-28, 0, -1}, {31, 0, 0},   {32, 0, 1},   {40, 0, 1},  {61, 0, 1},  {62, 0, -1},
        {0, 1, 2},    {40, 1, 0},   {62, 1, 1},   {91, 1, 1},  {92, 1, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(line_type_bar_line_type_at(c.along, c.has_none), c.expected) << c.along << " none " << c.has_none;
}

TEST(BarGeometryTest, LineTypeBarLength)
{
    // 2 + 30 per cell + 2: two cells give 64, three give 94.
    EXPECT_EQ(line_type_bar_length(0), 64);
    EXPECT_EQ(line_type_bar_length(1), 94);
}

TEST(BarGeometryTest, PatternBarPicksTheCodeOfTheCell)
{
    const int count = kv_gfx_pattern_get_count();
    ASSERT_EQ(count, 11);
    // Twelve 65-pixel columns from x 4, the first for no pattern, and three level rows: (783, 134)
    // is column 779 / 65 = 11, row 130 / 65 = 2, code 2 + 4 × 11 = 46.
    const PointCase cases[] = {
        {4, 4, 0},        // no pattern, level 0
        {3, 4, -1},       {4, 3, -1},
        {68, 4, 0},       // last pixel column of column 0
        {69, 4, 4},       // pattern 1, level 0
        {10, 150, 2},     // no pattern reports the row pressed
        {134, 69, 2 << 2 | 1},
        {783, 134, 46},   // last pixel column of the last column, level 2
        {784, 134, -1},   // the frame after the cells
        {783, 198, 46},   {783, 199, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pattern_bar_code_at(c.x, c.y, count), c.expected) << c.x << "," << c.y;
}

TEST(BarGeometryTest, PatternCodesSplitIntoNumberAndLevel)
{
    for (int number = 0; number <= 11; number++) {
        for (int level = 0; level < 3; level++) {
            const int code = pattern_code(number, level);
            EXPECT_EQ(code, level + 4 * number);
            EXPECT_EQ(pattern_code_number(code), number);
            EXPECT_EQ(pattern_code_level(code), level);
        }
    }
}

TEST(BarGeometryTest, PatternCellsMarkedForTheActivePattern)
{
    struct Case {
        int column, row, number, level;
        bool expected;
    };
    // With number 0, column 0 is marked on every row whatever the level; a pattern marks only its
    // level's row; number −1 marks nothing.
    const Case cases[] = {
        {0, 0, 0, 2, true},  {0, 1, 0, 2, true},   {0, 2, 0, -1, true}, {1, 1, 0, 1, false},
        {3, 1, 3, 1, true},  {3, 2, 3, 1, false},  {0, 1, 3, 1, false}, {0, 0, -1, -1, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pattern_bar_cell_is_active(c.column, c.row, c.number, c.level), c.expected)
            << c.column << "," << c.row;
}

TEST(BarGeometryTest, Sizes)
{
    // Grids plus 4-pixel frames: 4 + 12 × 65 + 4 = 788, 4 + 3 × 65 + 4 = 203, 4 + 9 × 26 + 4 =
    // 242, 4 + 2 × 26 + 4 = 60; symbols give 2 + 7 × 30 + 2 = 214.
    EXPECT_EQ(pattern_bar_width(kv_gfx_pattern_get_count()), 788);
    EXPECT_EQ(pattern_bar_height, 203);
    EXPECT_EQ(symbol_bar_length(kv_gfx_symbol_get_count()), 214);
    EXPECT_EQ(color_bar_width, 242);
    EXPECT_EQ(color_bar_height, 60);
}

TEST(BarGeometryTest, SymbolBarPicksTheSymbolUnderThePress)
{
    const int count = kv_gfx_symbol_get_count();
    ASSERT_EQ(count, 7);
    // Same 30-pixel cells as the line type bar: 211 gives 209 / 30 = 6, the last of seven symbols,
    // and 212 gives 7, out of range.
    const int cases[][2] = {{0, 0}, {-27, 0}, {-28, -1}, {31, 0}, {32, 1}, {211, 6}, {212, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(symbol_bar_symbol_at(c[0], count), c[1]) << c[0];
}

}  // namespace
