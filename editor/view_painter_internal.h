#pragma once

// What the view painter's files share: guards of the drawing records and
// the mark display list of a painter state.

#include "gfx/gfx_background.h"
#include "gfx/gfx_display_list.h"

#include <cairo.h>

#include <memory>

struct EditorSession;
struct KvSettings;
struct ViewPainterState;

struct GfxBackgroundDeleter {
    void operator()(KvGfxBackground* p) const { kv_gfx_background_free(p); }
};
struct MarkDisplayListDeleter {
    void operator()(KvMarkDisplayList* p) const { kv_mark_display_list_destroy(p); }
};
using GfxBackgroundPtr = std::unique_ptr<KvGfxBackground, GfxBackgroundDeleter>;
using MarkDisplayListPtr = std::unique_ptr<KvMarkDisplayList, MarkDisplayListDeleter>;

// The marks the state shows: the report's display list when its view
// appearance is linked into a report, else every mark appearance of the
// free-standing view appearance (none when all marks are hidden).
MarkDisplayListPtr view_painter_mark_display_list(const ViewPainterState* state);

// Paints the page white and sets black lines of width 1, miter joins, butt
// caps and no dash.
void view_painter_begin_page(cairo_t* cr);

// The workspace's settings, or NULL.
KvSettings* view_painter_settings(const EditorSession* session);

// A device coordinate as the integer that hit rectangles are tested with
// (truncated, kept within int).
int view_painter_device_int(double value);
