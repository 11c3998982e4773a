#pragma once

// What the tag, ID, hand, eraser and teleporter tools share: the hover
// position that their ghosts follow, and the steps every tool takes after
// it changed the edited mark.

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

struct KvView;

// The pointer's view position while it is over the canvas; x is -1 when
// it is not (or since the last click).
struct ToolHover {
    double x;
    double y;
};

void tool_hover_init(ToolHover* hover);
void tool_hover_move(ToolHover* hover, ViewCanvas* canvas, double view_x, double view_y);
void tool_hover_leave(ToolHover* hover, ViewCanvas* canvas);
bool tool_hover_is_shown(const ToolHover* hover);

// The head of a tool whose ghost follows the pointer over its canvas; the
// tool's own record starts with it.
struct HoverTool {
    Tool tool;
    ViewCanvas* canvas;
    ToolHover hover;
};

// A crosshair tool with the given drawing and press operations whose
// ghost follows the pointer and hides when it leaves; hidden at first.
void hover_tool_init(HoverTool* head, ViewCanvas* canvas, decltype(Tool::draw) draw,
                     decltype(Tool::mouse_down) mouse_down);

// The device position of the ghost at the given scale and scroll.
void hover_tool_ghost_position(const HoverTool* head, double scale, int scroll_x, int scroll_y, double* x,
                               double* y);

// The device coordinate of a view coordinate at the given scale and scroll.
double tool_to_device(double view_x, double scale, int scroll_x);

// The view of the canvas's view appearance, or NULL.
KvView* tool_shown_view(ViewCanvas* canvas);
// After a change to the edited mark: the history buttons are updated, the
// view contents changed and the overlay redrawn.
void tool_change_done(EditorSession* session, ViewCanvas* canvas);
