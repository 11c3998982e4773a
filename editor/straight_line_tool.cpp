/*
 * Builds the straight line tool on the shared two-point drag tool: a line figure, arrow reduced to
 * 0 or 1, no pattern.
 */
#include "editor/straight_line_tool.h"

#include "editor/shape_tool_common.h"
#include "model/figure.h"

Tool* straight_line_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int arrow)
{
    return drag_shape_tool_new(session, panel, canvas, KV_FIGURE_KIND_LINE, arrow != 0, 0);
}

void straight_line_tool_destroy(Tool* tool)
{
    drag_shape_tool_destroy(tool);
}
