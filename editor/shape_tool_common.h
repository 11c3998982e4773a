#pragma once

// What the shape tools share: the fields every one starts with, the figure
// made from the drawing panel's choices, the steps that add a finished
// figure to the edited mark appearance, the overlay of a figure in
// progress, and the two-point drag behind the straight line, arrow,
// ellipse and rectangle tools.

#include "editor/drawing_panel.h"
#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

#include <cairo.h>

struct KvFigure;
struct KvMarkAppearance;

// The first fields after a shape tool's Tool record.
struct ShapeToolContext {
    EditorSession* session;
    DrawingPanel* panel;
    ViewCanvas* canvas;
};

// The mark appearance the canvas edits, or NULL.
KvMarkAppearance* shape_tool_edited_mark(const ShapeToolContext* context);
// A new figure of the kind with the panel's line type, and with its
// pattern number and level when `with_pattern`.
KvFigure* shape_tool_new_figure(DrawingPanel* panel, int kind, int with_pattern);
void shape_tool_take_pattern(KvFigure* figure, DrawingPanel* panel);
// Adds a finished figure (in view pixels) to the edited appearance: the
// automatic ID first, then the figure, its history entry, the history
// buttons and the canvas. Without an edited appearance the figure is freed.
void shape_tool_add_figure(const ShapeToolContext* context, KvFigure* figure);
// Tells the main window that the tool's own undo or redo steps changed.
void shape_tool_update_history_buttons(const ShapeToolContext* context);
// A figure in progress in edit style, device = position x scale - origin,
// in the edited appearance's colour.
void shape_tool_draw_figure(const ShapeToolContext* context, cairo_t* cr, const KvFigure* figure, double scale,
                            int origin_x, int origin_y);

// A tool whose press starts a two-point figure, whose drag moves the second
// point and whose release adds it unless the points are equal.
Tool* drag_shape_tool_new(EditorSession* session, DrawingPanel* panel, ViewCanvas* canvas, int kind, int arrow,
                          int with_pattern);
void drag_shape_tool_destroy(Tool* tool);
