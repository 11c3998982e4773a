/*
 * Maps positions along the tool bar to tool cells by reusing the symbol bar's hit test.
 */
#include "editor/tool_bar_geometry.h"

#include "editor/bar_geometry.h"

static_assert(tool_bar_length == tool_bar_tool_count * bar_cell_size + 4);

int tool_bar_tool_at(int along) { return symbol_bar_symbol_at(along, tool_bar_tool_count); }
