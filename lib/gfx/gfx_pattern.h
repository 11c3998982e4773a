#pragma once

// Fill patterns of figures: a tint or a small repeating tile of lines, dots
// or symbols whose sizes follow the line scale, in three density levels.

#include <cairo.h>
#include <glib.h>

// The number of patterns; valid numbers are 1 to count (0 means no fill).
int kv_gfx_pattern_get_count(void);

// A new pattern for filling a figure in device space: a solid colour for the
// tint (1), else a repeating tile (extend repeat) whose origin is the device
// origin. `color` is 0xRRGGBB, `level` the density 0 to 2 (higher levels
// make denser tiles down to one pixel; the tint takes other levels as 2, the
// dots and symbols as 0). NULL with "Pattern does not exist." for an unknown
// pattern number, a negative level of the hatch or lines, a line scale below
// 1 or a tile far beyond any real size; NULL with cairo's status when cairo
// fails.
cairo_pattern_t* kv_gfx_pattern_create(gint32 pattern_number, gint32 level, guint32 color, double alpha,
                                       int line_scale);
