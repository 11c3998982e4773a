#pragma once

// Sizes and hit maps of the colour, line-type, pattern and symbol bars:
// which cell a press at whole-pixel coordinates picks, and what it reports.

#include <glib.h>

// The mark colours (0xRRGGBB) in the order of the colour bar: two rows of 9.
inline constexpr int palette_color_count = 18;
extern const guint32 palette_colors[palette_color_count];

// Colour bar: 242 x 60. The palette entry whose swatch holds (x, y), or -1.
inline constexpr int color_bar_width = 242;
inline constexpr int color_bar_height = 60;
int color_bar_entry_at(int x, int y);
// The top-left corner of entry i's 22 x 22 swatch, relative to (2, 2).
void color_bar_swatch_position(int i, int* x, int* y);

// Line-type bar: cells of 30 pixels from 2 along the bar; 34 across.
inline constexpr int bar_cell_size = 30;
inline constexpr int bar_across = 34;
int line_type_bar_cell_count(int has_none_choice);
int line_type_bar_length(int has_none_choice);
// The line type (0 solid, 1 dashed, 2 none) of a cell, or -1 for no cell.
int line_type_bar_line_type_of_cell(int cell, int has_none_choice);
// The line type a press at `along` (the coordinate along the bar) reports,
// or -1.
int line_type_bar_line_type_at(int along, int has_none_choice);

// Pattern bar: columns 0 (no pattern) to count, rows the levels 0 to 2, 65 x
// 65 cells from (4, 4).
inline constexpr int pattern_bar_cell_size = 65;
inline constexpr int pattern_bar_height = 203;
int pattern_bar_width(int pattern_count);
inline int pattern_code(int number, int level) { return level | (number << 2); }
inline int pattern_code_number(int code) { return code >> 2; }
inline int pattern_code_level(int code) { return code & 3; }
// The pattern code of the cell holding (x, y), or -1.
int pattern_bar_code_at(int x, int y, int pattern_count);
// Whether the cell is marked for the active number and level.
bool pattern_bar_cell_is_active(int column, int row, int active_number, int active_level);

// Symbol bar: one cell per symbol.
int symbol_bar_length(int symbol_count);
// The symbol a press at `along` picks, or -1.
int symbol_bar_symbol_at(int along, int symbol_count);
