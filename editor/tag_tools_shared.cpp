/*
 * Keeps the hover position for tools whose ghost follows the pointer: the move and leave handlers
 * that hover_tool_init installs update it and ask the canvas for a redraw, and the tool's draw
 * uses it through hover_tool_ghost_position. Tools call tool_change_done after changing the edited
 * mark.
 */
#include "editor/tag_tools_shared.h"

#include "editor/history_buttons.h"

#include "model/view.h"

void tool_hover_init(ToolHover* hover)
{
    // x of -1 means hidden; since tool_hover_is_shown tests x >= 0, any negative x counts as
    // hidden.
    hover->x = -1;
    hover->y = 0;
}

void tool_hover_move(ToolHover* hover, ViewCanvas* canvas, double view_x, double view_y)
{
    hover->x = view_x;
    hover->y = view_y;
    view_canvas_tool_needs_redrawing(canvas);
}

void tool_hover_leave(ToolHover* hover, ViewCanvas* canvas)
{
    hover->x = -1;
    view_canvas_tool_needs_redrawing(canvas);
}

bool tool_hover_is_shown(const ToolHover* hover)
{
    return hover->x >= 0;
}

namespace {

// The cast holds only because each hover tool's record starts with HoverTool, whose first field is
// the Tool.
HoverTool* hover_tool(Tool* tool)
{
    return reinterpret_cast<HoverTool*>(tool);
}

void hover_tool_mouse_move(Tool* tool, double, double, double view_x, double view_y)
{
    tool_hover_move(&hover_tool(tool)->hover, hover_tool(tool)->canvas, view_x, view_y);
}

void hover_tool_mouse_leave(Tool* tool)
{
    tool_hover_leave(&hover_tool(tool)->hover, hover_tool(tool)->canvas);
}

}  // namespace

void hover_tool_init(HoverTool* head, ViewCanvas* canvas, decltype(Tool::draw) draw,
                     decltype(Tool::mouse_down) mouse_down)
{
    head->tool.crosshair = 1;
    head->tool.draw = draw;
    head->tool.mouse_down = mouse_down;
    head->tool.mouse_leave = hover_tool_mouse_leave;
    head->tool.mouse_move = hover_tool_mouse_move;
    head->canvas = canvas;
    tool_hover_init(&head->hover);
}

void hover_tool_ghost_position(const HoverTool* head, double scale, int scroll_x, int scroll_y, double* x,
                               double* y)
{
    *x = tool_to_device(head->hover.x, scale, scroll_x);
    *y = tool_to_device(head->hover.y, scale, scroll_y);
}

double tool_to_device(double view_x, double scale, int scroll_x)
{
    // Example: view x 100 at scale 2 with scroll 50 gives device x 150.
    return view_x * scale - scroll_x;
}

KvView* tool_shown_view(ViewCanvas* canvas)
{
    KvViewAppearance* appearance = view_canvas_get_view_appearance(canvas);
    return appearance ? appearance->view : nullptr;
}

void tool_change_done(EditorSession* session, ViewCanvas* canvas)
{
    // The history buttons come first, then the view contents are marked as changed, and the tool
    // overlay is redrawn last.
    update_history_buttons(session);
    view_canvas_notify_view_contents_changed(canvas);
    view_canvas_tool_needs_redrawing(canvas);
}
