/*
 * Builds the ellipse and rectangle tool on the shared drag-shape tool; the int argument only
 * chooses the figure kind, and destroying it is left to the shared tool.
 */
#include "editor/elipse_tool.h"

#include "editor/shape_tool_common.h"
#include "model/figure.h"

Tool* elipse_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int ellipse)
{
    return drag_shape_tool_new(session, panel, canvas, ellipse ? KV_FIGURE_KIND_ELLIPSE : KV_FIGURE_KIND_RECTANGLE,
                               0, 1);
}

void elipse_tool_destroy(Tool* tool)
{
    drag_shape_tool_destroy(tool);
}
