#pragma once

// The tool picker: the tool bar as the drawing panel shows it. A pick on
// the bar is reported with the picker's own "picked" (one int); the picker
// marks only the tool set with the setter.

#include "editor/editor_session.h"
#include "editor/view_canvas.h"

#include <gtk/gtk.h>

#define TYPE_TOOL_PICKER (tool_picker_get_type())
G_DECLARE_FINAL_TYPE(ToolPicker, tool_picker, EDITOR, TOOL_PICKER, GtkBin)

GtkWidget* tool_picker_new(EditorSession* session, ViewCanvas* canvas);
void tool_picker_set_active_tool(ToolPicker* picker, int tool);
// Borrowed; NULL until chosen.
KvRemarkList* tool_picker_get_selected_remarks(ToolPicker* picker);
const char* tool_picker_get_selected_text(ToolPicker* picker);
