#pragma once

// The ellipse and rectangle tool: a press starts the figure at the pointer,
// a drag moves its opposite corner and the release adds it to the edited
// mark appearance (nothing when the corners are equal).

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"

struct Tool;

// Reads the panel's line type and pattern and the edited mark appearance
// from the canvas; ellipse 1 draws ellipses, 0 rectangles. Flags: clip to
// view, line type, pattern, crosshair. Freed with elipse_tool_destroy.
Tool* elipse_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int ellipse);
// Frees the tool and a figure in progress; NULL is allowed.
void elipse_tool_destroy(Tool* tool);
