#pragma once

// Size and hit map of the tool bar: 13 cells of 30 pixels from 2 along the
// bar, 34 across, the same cells as the symbol bar.

inline constexpr int tool_bar_tool_count = 13;
inline constexpr int tool_bar_length = 394;
// The tool a press at `along` (the coordinate along the bar, whole pixels)
// picks, or -1.
int tool_bar_tool_at(int along);
