#pragma once

// The remark-tag and text-tag tools: place the drawing panel's selected
// remarks (remark mode) or selected text at a click, with a ghost of the
// selected text following the pointer.

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

// remark_mode: 1 remark tags, 0 text tags.
Tool* text_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int remark_mode);
// NULL is allowed.
void text_tool_destroy(Tool* tool);
