#pragma once

// The eraser: a click moves the item of the edited mark under it (figure,
// text tag, remark tag, symbol tag or ID label, in that order) into the mark
// edit history.

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

Tool* eraser_tool_new(EditorSession* session, ViewCanvas* canvas);
// NULL is allowed.
void eraser_tool_destroy(Tool* tool);
