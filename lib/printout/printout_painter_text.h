#pragma once

// The painter's typesetting: paragraphs broken into lines and flowed
// across pages and beside floats, lists in columns, and two-column tables
// of row headers and field cells split across pages. Everything is drawn on
// the current sheet of the painter context.

#include "printout/printout_painter_context.h"
#include "printout/printout_painter_table.h"

#include <cairo.h>
#include <pango/pango.h>

// Draws as much of `text` as fits into `box` from its top; returns the
// undrawn rest (a pointer into `text`), or NULL when all of it was drawn.
// Without a stop y lines wrap between words and, inside long words, between
// characters; a line that does not fit ends the drawing, except the first
// one on a sheet at its top. With a stop y (flowing beside a float) lines
// wrap between words only, nothing is drawn when a line is wider than the
// box, and the drawing ends with the first line that reaches the stop y.
// `out_box` receives the box less the drawn lines.
const char* kv_printout_painter_draw_paragraph_in_box(KvPrintoutPainterContext* context,
                                                      const PangoFontDescription* font, int type_alignment,
                                                      const char* text, const KvGfxRectangle* box, const double* stop_y,
                                                      KvGfxRectangle* out_box, int* out_line_count);

// A paragraph at the current place, beside an active float first, breaking
// pages as needed.
int kv_printout_painter_draw_paragraph_full_width_across_pages(KvPrintoutPainterContext* context,
                                                               const PangoFontDescription* font,
                                                               int type_alignment, cairo_pattern_t* color,
                                                               const char* text);
// Items (a NULL-terminated list of UTF-8 texts) in as few rows as fit.
int kv_printout_painter_draw_multi_column_list(KvPrintoutPainterContext* context, const PangoFontDescription* font,
                                               cairo_pattern_t* color, const char* const* items);
// The table's fonts, patterns and symbol images must be resolved.
int kv_printout_painter_draw_table(KvPrintoutPainterContext* context, KvPrintoutPainterTable* table);
