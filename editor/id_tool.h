#pragma once

// The ID tool: places or moves the edited mark's ID label at a click, with a
// ghost of the label following the pointer.

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

Tool* id_tool_new(EditorSession* session, ViewCanvas* canvas);
// NULL is allowed.
void id_tool_destroy(Tool* tool);
