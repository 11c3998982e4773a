#pragma once

// Text sheets drawn as a ruled form with Pango text: segment titles, block
// titles, rows with a header column and a fields column, text fields and
// checkboxes. Every function takes the y (sheet pixels, top-down) to start
// at and returns the y below what it drew; with the context's record
// rectangles flag it writes the hit rectangles into the records.

#include "foundation/rectangle.h"
#include "foundation/settings.h"
#include "model/text_sheet.h"

#include <cairo.h>

typedef struct _GtkWidget GtkWidget;

// Text styles of kv_gfx_text_sheet_draw_*_text_block.
enum {
    KV_GFX_TEXT_SHEET_FONT_PLAIN = 0,
    KV_GFX_TEXT_SHEET_FONT_HEADER = 1,
    KV_GFX_TEXT_SHEET_FONT_SLANTED = 2,
    KV_GFX_TEXT_SHEET_FONT_LARGE_HEADER = 3,
};

// Filled by the caller.
struct KvGfxTextSheetContext {
    KvSettings* settings;              // its preferred languages pick the texts
    GtkWidget* widget;                 // the fonts derive from its font
    cairo_t* cr;
    int width;                         // sheet width in pixels
    KvTextSheetRow* highlighted_row;   // or NULL
    int record_rectangles;             // write hit rectangles into the records
    int edit_mode;                     // menu icons, untitled titles, placeholders
};

// Lays out `text` in a font type (another type keeps Pango's default font)
// with its top-left corner at (x, y), wrapping by words at `wrap_width`
// (<= 0: no wrapping), and shows it unless `measure_only`. The layout's
// size in sheet pixels goes to the outputs that are not NULL. Text is laid
// out at device resolution on surfaces with a device scale.
void kv_gfx_text_sheet_draw_utf8_text_block(KvGfxTextSheetContext* context, int font_type, const char* text, int x,
                                            int y, int wrap_width, int measure_only, double* width,
                                            double* height);
void kv_gfx_text_sheet_draw_latin1_text_block(KvGfxTextSheetContext* context, int font_type, const char* text,
                                              int x, int y, int wrap_width, int measure_only, double* width,
                                              double* height);

// A title in the large header font, with the menu icon after it when asked;
// `rectangle` (or NULL) gets the title's hit rectangle.
int kv_gfx_text_sheet_draw_large_header(KvGfxTextSheetContext* context, int y, const char* text, int with_icon,
                                        KvRectangle* rectangle);
// The segment's title and its blocks. `show_untitled` shows "Untitled
// segment" for a segment without a title in edit mode; `click_here` makes
// the placeholder of empty text fields "Click here to add text".
int kv_gfx_text_sheet_draw_segment(KvGfxTextSheetContext* context, int y, KvTextSheetSegment* segment,
                                   int show_untitled, int click_here);
// The grey "Add segments" line with the menu icon, right-aligned.
int kv_gfx_text_sheet_draw_add_segments(KvGfxTextSheetContext* context, int y, KvRectangle* rectangle);
// A grey dashed (or dotted) line across the sheet; returns y + 26.
int kv_gfx_text_sheet_draw_separator(KvGfxTextSheetContext* context, int y, int dotted);

// The width and height of "T" in the plain font, rounded up; measured once.
int kv_gfx_text_sheet_get_space_width(KvGfxTextSheetContext* context);
int kv_gfx_text_sheet_get_space_height(KvGfxTextSheetContext* context);

// Frees the cached fonts and measures; the next drawing makes them again.
void kv_gfx_text_sheet_clean_up(void);
