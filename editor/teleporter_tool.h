#pragma once

// The teleporter: a drop-down miniature of the view shown on the main
// canvas, on which the main canvas's visible window follows the pointer and
// a click centres the main canvas there.

#include "editor/editor_session.h"
#include "editor/tool.h"
#include "editor/view_canvas.h"

#include <gtk/gtk.h>

typedef void (*TeleporterDoneCallback)(gpointer data);

// The tool for the small canvas; `done` is called after a click has
// scrolled the main canvas.
Tool* teleporter_tool_new(EditorSession* session, ViewCanvas* small_canvas, ViewCanvas* main_canvas,
                          TeleporterDoneCallback done, gpointer data);
// NULL is allowed.
void teleporter_tool_destroy(Tool* tool);

// Runs the drop-down at the pointer over `parent` until it closes.
void teleporter_dropdown_run(EditorSession* session, GtkWindow* parent, ViewCanvas* main_canvas);
