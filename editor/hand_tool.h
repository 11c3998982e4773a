#pragma once

// The hand tool: selects anything of the edited mark and drags it (a point
// of the selected figure, a whole figure by its offset, a tag or the ID
// label), kept inside the view and out of its corner squares.

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

Tool* hand_tool_new(EditorSession* session, ViewCanvas* canvas);
// NULL is allowed.
void hand_tool_destroy(Tool* tool);
