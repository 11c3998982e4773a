#pragma once

// The drawing panel shown while a mark is edited: the colour picker, tool
// picker, symbol bar, line-type bar and pattern picker in a first row, then
// Undo, Redo, Finish mark and Cancel on the same row when the width allows,
// else on a second one. The panel keeps the active choices and shows them in
// its children; the owner connects to the children's own signals.

#include "editor/editor_session.h"
#include "editor/view_canvas.h"

#include <gtk/gtk.h>

#define TYPE_DRAWING_PANEL (drawing_panel_get_type())
G_DECLARE_FINAL_TYPE(DrawingPanel, drawing_panel, EDITOR, DRAWING_PANEL, GtkContainer)

// The children, borrowed (the panel holds a reference of its own to each).
struct DrawingPanelChildren {
    GtkWidget* color_picker;
    GtkWidget* tool_picker;
    GtkWidget* symbol_bar;
    GtkWidget* line_type_bar;
    GtkWidget* pattern_picker;
    GtkWidget* undo_button;
    GtkWidget* redo_button;
    GtkWidget* finish_button;
    GtkWidget* cancel_button;
};

GtkWidget* drawing_panel_new(EditorSession* session, GtkWindow* parent, ViewCanvas* canvas);
const DrawingPanelChildren* drawing_panel_get_children(DrawingPanel* panel);

// The setters update the children's display and emit nothing. All values
// are -1 until set.
void drawing_panel_set_active_color(DrawingPanel* panel, int color);
int drawing_panel_get_active_color(DrawingPanel* panel);
// A tool below 0 also hides the symbol bar, line-type bar and pattern picker.
void drawing_panel_set_active_tool(DrawingPanel* panel, int tool);
int drawing_panel_get_active_tool(DrawingPanel* panel);
void drawing_panel_set_active_symbol(DrawingPanel* panel, int symbol);
int drawing_panel_get_active_symbol(DrawingPanel* panel);
void drawing_panel_set_active_line_type(DrawingPanel* panel, int line_type);
int drawing_panel_get_active_line_type(DrawingPanel* panel);
void drawing_panel_set_active_pattern(DrawingPanel* panel, int number, int level);
int drawing_panel_get_active_pattern_nr(DrawingPanel* panel);
int drawing_panel_get_active_pattern_level(DrawingPanel* panel);
void drawing_panel_set_has_line_type_none_choice(DrawingPanel* panel, int flag);
// The tool picker's, borrowed.
KvRemarkList* drawing_panel_get_selected_remarks(DrawingPanel* panel);
const char* drawing_panel_get_selected_text(DrawingPanel* panel);
