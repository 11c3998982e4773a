#pragma once

// The freehand line and area tool: a drag traces a curve in device pixels,
// thinned as it grows so that nearly straight runs keep only their turning
// points; the release converts it to view pixels and adds it to the edited
// mark appearance (nothing for a click without movement).

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/view_canvas.h"

struct KvFigure;
struct KvPoint;
struct Tool;

// Reads the panel's line type (and for areas its pattern) and the edited
// mark appearance from the canvas; closed 1 traces areas, 0 open lines.
// Flags: clip to view, line type, pattern for areas, crosshair. Freed with
// freehand_tool_destroy.
Tool* freehand_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int closed);
// Frees the tool and a curve in progress; NULL is allowed.
void freehand_tool_destroy(Tool* tool);

// A trace in progress, in device pixels; the tool's gesture without the
// canvas.
struct FreehandTrace {
    KvFigure* figure;      // NULL while no drag goes on
    KvPoint* last_added;   // NULL while only the first point is there
    int last_mouse_x;
    int last_mouse_y;
};

// Makes `figure` (owned by the trace from now on, without points) the
// trace's, with its first point at the truncated position.
void freehand_trace_start(FreehandTrace* trace, KvFigure* figure, double x, double y);
// A pointer move: 1 when the trace took a new point. Moves of under two
// pixels are ignored; the previous point is dropped unless the path turns
// sharply enough there.
int freehand_trace_move(FreehandTrace* trace, double x, double y);
// The finished figure in view pixels, view = (device + scroll) / scale, or
// NULL when it has only its first point (then freed). The trace is empty
// afterwards.
KvFigure* freehand_trace_finish(FreehandTrace* trace, double scale, int scroll_x, int scroll_y);
// Frees the figure in progress, if any.
void freehand_trace_discard(FreehandTrace* trace);
