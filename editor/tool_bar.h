#pragma once

// The tool bar: a row of the 13 tool icons. A press on a cell reports the
// tool index with "picked" (one int); the active tool's cell is marked.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

#define TYPE_TOOL_BAR (tool_bar_get_type())
G_DECLARE_FINAL_TYPE(ToolBar, tool_bar, EDITOR, TOOL_BAR, GtkWidget)

// Horizontal when `vertical` is 0.
GtkWidget* tool_bar_new(EditorSession* session, int vertical);
void tool_bar_set_active_tool(ToolBar* bar, int tool);
