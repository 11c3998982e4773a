#pragma once

// The tool bar's icons, drawn as vector paths.

#include <cairo.h>

// Draws the icon of tool 0 to 12 into the unit square of the current user
// space; other indices draw nothing.
void draw_tool_icon(cairo_t* cr, int tool);
