#include "editor/tag_tools_shared.h"

#include "editor/history_buttons.h"

#include "model/view.h"

void tool_hover_init(ToolHover* hover)
{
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

double tool_to_device(double view_x, double scale, int scroll_x)
{
    return view_x * scale - scroll_x;
}

KvView* tool_shown_view(ViewCanvas* canvas)
{
    KvViewAppearance* appearance = view_canvas_get_view_appearance(canvas);
    return appearance ? appearance->view : nullptr;
}

void tool_change_done(EditorSession* session, ViewCanvas* canvas)
{
    update_history_buttons(session);
    view_canvas_notify_view_contents_changed(canvas);
    view_canvas_tool_needs_redrawing(canvas);
}
