#pragma once

// A view canvas with a horizontal scrollbar below it and a vertical one at
// its right, kept in step with the canvas's scale and scroll values. The
// mouse wheel over the canvas moves the scrollbars by one step.

#include "editor/view_canvas.h"

#include <gtk/gtk.h>

// GTK declares no automatic clean-up for its deprecated table, which
// G_DECLARE_FINAL_TYPE needs of a parent.
G_DEFINE_AUTOPTR_CLEANUP_FUNC(GtkTable, g_object_unref)

#define VIEW_TYPE_SCROLLER (view_scroller_get_type())
G_DECLARE_FINAL_TYPE(ViewScroller, view_scroller, VIEW, SCROLLER, GtkTable)

GtkWidget* view_scroller_new(ViewCanvas* canvas);
