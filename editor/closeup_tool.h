#pragma once

// The close-up tool, active while a close-up is edited: a drag frames the
// edited close-up, enlarged to at least 100 x 100 view pixels. Its mouse_up
// is called by the owner on the canvas's "mouse-up".

#include "editor/tool.h"
#include "editor/view_canvas.h"

Tool* closeup_tool_new(ViewCanvas* canvas);
// NULL is allowed.
void closeup_tool_destroy(Tool* tool);

// The close-up rectangle of a drag between two corners in a view of the
// given size: normalised, clamped to the view and enlarged to at least
// 100 x 100 where the view allows. Pure.
void closeup_tool_rectangle(int x1, int y1, int x2, int y2, int view_width, int view_height, int* x, int* y,
                            int* width, int* height);
