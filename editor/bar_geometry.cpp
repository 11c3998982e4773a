/*
 * Maps whole-pixel press positions on the colour, line-type, pattern and symbol bars to the
 * palette entry, line type, pattern code or symbol they pick, and gives each bar's length. The
 * line-type and symbol bars share cell_along, which divides the coordinate along the bar into
 * 30-pixel cells. The colour bar tests a press against each swatch rectangle that
 * color_bar_swatch_position gives. The pattern bar divides both coordinates by its 65-pixel cell
 * and packs column and row with pattern_code.
 */
#include "editor/bar_geometry.h"

const guint32 palette_colors[palette_color_count] = {
    0xFF0000, 0xFF7F00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x3F3F3F, 0xDFDFDF,
    0x7F0000, 0x7F3F00, 0x7F7F00, 0x007F00, 0x007F7F, 0x00007F, 0x7F007F, 0x000000, 0x7F7F7F,
};

namespace {

// Each swatch is 22 pixels wide with a 4-pixel gap, so the next swatch starts 26 pixels on.
constexpr int swatch_step = 26;
constexpr int swatch_size = 22;

// The cell of a coordinate along a bar of `count` cells, or -1. Truncation
// toward zero makes the 2-pixel border before the first cell part of it.
int cell_along(int along, int count)
{
    // For example, along 31 gives (29)/30 = 0, along 32 gives cell 1, and along 0 gives (-2)/30,
    // which truncates to 0 and not to -1.
    const int cell = (along - 2) / bar_cell_size;
    return cell < 0 || cell >= count ? -1 : cell;
}

}  // namespace

// Entries 0 to 8 sit on the row at 4 and entries 9 to 17 on the row at 30. For example, i = 10
// gives x = 4 + 26 * 1 = 30 and y = 30.
void color_bar_swatch_position(int i, int* x, int* y)
{
    *x = 4 + swatch_step * (i % 9);
    *y = i < 9 ? 4 : 30;
}

int color_bar_entry_at(int x, int y)
{
    for (int i = 0; i < palette_color_count; i++) {
        int left, top;
        color_bar_swatch_position(i, &left, &top);
        // Subtracting 2 moves the press into the swatch frame, which is relative to (2, 2). For
        // example, a press at (8, 8) becomes (6, 6), which lies inside entry 0's span of 4 to 25.
        if (x - 2 >= left && x - 2 <= left + swatch_size - 1 && y - 2 >= top && y - 2 <= top + swatch_size - 1)
            return i;
    }
    return -1;
}

int line_type_bar_cell_count(int has_none_choice) { return has_none_choice ? 3 : 2; }

int line_type_bar_length(int has_none_choice)
{
    return line_type_bar_cell_count(has_none_choice) * bar_cell_size + 4;
}

int line_type_bar_line_type_of_cell(int cell, int has_none_choice)
{
    // With the none choice, the first cell reports none (2), and solid and dashed follow it.
    static constexpr int with_none[] = {2, 0, 1};
    static constexpr int without_none[] = {0, 1};
    if (cell < 0 || cell >= line_type_bar_cell_count(has_none_choice))
        return -1;
    return has_none_choice ? with_none[cell] : without_none[cell];
}

int line_type_bar_line_type_at(int along, int has_none_choice)
{
    return line_type_bar_line_type_of_cell(cell_along(along, line_type_bar_cell_count(has_none_choice)),
                                           has_none_choice);
}

// 73 is one 65-pixel cell for column 0 plus 4 pixels on each side.
int pattern_bar_width(int pattern_count) { return pattern_count * pattern_bar_cell_size + 73; }

int pattern_bar_code_at(int x, int y, int pattern_count)
{
    // Columns run up to pattern_count inclusive because column 0 is the no-pattern column. For
    // example, a count of 2 accepts x from 4 to 198 and y from 4 to 198.
    if (x < 4 || x >= 4 + pattern_bar_cell_size * (pattern_count + 1) || y < 4 || y >= 4 + 3 * pattern_bar_cell_size)
        return -1;
    // For example, a press at (140, 80) gives column 2 and row 1, so the code is 1 | (2 << 2) = 9.
    return pattern_code((x - 4) / pattern_bar_cell_size, (y - 4) / pattern_bar_cell_size);
}

bool pattern_bar_cell_is_active(int column, int row, int active_number, int active_level)
{
    // Column 0 stands for every level, so it is active whenever the active number is 0, on any
    // row.
    return column == active_number && (column == 0 || row == active_level);
}

int symbol_bar_length(int symbol_count) { return symbol_count * bar_cell_size + 4; }

int symbol_bar_symbol_at(int along, int symbol_count) { return cell_along(along, symbol_count); }
