#pragma once

// The symbol-tag tool: places the drawing panel's active symbol at a click,
// with a ghost of it following the pointer.

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

Tool* symboltag_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas);
// NULL is allowed.
void symboltag_tool_destroy(Tool* tool);
