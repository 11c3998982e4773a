#pragma once

// The polygon tool: the first press fixes the first corner, every further
// press fixes one more, and a press on the first corner (with at least
// three fixed) closes the polygon and adds it to the edited mark
// appearance. Between presses a floating corner follows the pointer. Until
// it is closed the polygon has undo and redo steps of its own, one per
// fixed corner, which come before the mark edit history.

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"

struct Tool;

// Reads the panel's line type and pattern and the edited mark appearance
// from the canvas. Flags: clip to view, line type, pattern, crosshair.
// Freed with polygon_tool_destroy.
Tool* polygon_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas);
// Frees the tool, a polygon in progress and its redo steps; NULL is allowed.
void polygon_tool_destroy(Tool* tool);
