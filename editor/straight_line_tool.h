#pragma once

// The straight line and arrow tool: a press starts a two-point line at the
// pointer, a drag moves its second point and the release adds it to the
// edited mark appearance (nothing when the two points are equal).

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"

struct Tool;

// Reads the panel's line type and the edited mark appearance from the
// canvas; arrow 1 ends the line in an arrowhead. Flags: clip to view, line
// type, crosshair. Freed with straight_line_tool_destroy.
Tool* straight_line_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int arrow);
// Frees the tool and a line in progress; NULL is allowed.
void straight_line_tool_destroy(Tool* tool);
