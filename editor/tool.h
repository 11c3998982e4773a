#pragma once

// The record every drawing tool shares. The canvas routes mouse input to the
// active tool's operations and draws its overlay over the cached picture.
// Each tool fills the flags and the operations it has (absent = NULL) and
// keeps its own fields after the record (its own struct starts with a Tool).

#include <cairo.h>

struct Tool {
    int uses_corners;    // receives presses inside the view's corner squares
    int clip_to_view;    // overlay clipped to the view minus the corner squares
    int uses_line_type;  // the drawing panel shows the line-type bar
    int uses_pattern;    // the drawing panel shows the pattern picker
    int uses_symbol;     // the drawing panel shows the symbol bar
    int crosshair;       // crosshair cursor while active

    int (*can_redo)(Tool* tool);
    int (*can_undo)(Tool* tool);
    void (*draw)(Tool* tool, cairo_t* cr, double scale, int scroll_x, int scroll_y, double font_size);
    void (*drop_focus)(Tool* tool);
    void (*end)(Tool* tool);
    void (*line_type_changed)(Tool* tool);
    // x, y: device pixels from the view's drawing origin; view x, view y:
    // view-image pixels.
    void (*mouse_down)(Tool* tool, double x, double y, double view_x, double view_y);
    void (*mouse_leave)(Tool* tool);
    void (*mouse_move)(Tool* tool, double x, double y, double view_x, double view_y);
    void (*mouse_up)(Tool* tool);
    void (*redo)(Tool* tool);
    void (*undo)(Tool* tool);
};
