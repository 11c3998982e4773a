#pragma once

// The line-type bar: solid and dashed, and first the line type none when
// that choice is offered. A press on a cell reports its line type with
// "picked" (one int); the active line type's cell is marked.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

#define TYPE_LINE_TYPE_BAR (line_type_bar_get_type())
G_DECLARE_FINAL_TYPE(LineTypeBar, line_type_bar, EDITOR, LINE_TYPE_BAR, GtkWidget)

GtkWidget* line_type_bar_new(EditorSession* session, int vertical);
void line_type_bar_set_active_line_type(LineTypeBar* bar, int line_type);
void line_type_bar_set_has_line_type_none_choice(LineTypeBar* bar, int flag);
