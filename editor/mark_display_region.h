#pragma once

// The part of a view that the mark and close-up previews show, in view
// pixels.

#include "foundation/rectangle.h"

#include <glib.h>

// The margin around a mark: a fiftieth of the view's longer side for views
// of 2500 pixels and more, else 50 pixels.
gint32 mark_display_margin(gint32 view_width, gint32 view_height);

// The region around a mark whose ink extents are (x, y, width, height):
// the extents grown by the margin and clamped to the view. 0 when the
// extents or the clamped region are empty.
int mark_display_region(gint32 view_width, gint32 view_height, double x, double y, double width, double height,
                        KvRectangle* region);

// A close-up's rectangle clamped to the view; 0 when that is empty.
int closeup_display_region(gint32 view_width, gint32 view_height, const KvRectangle* closeup, KvRectangle* region);
