#pragma once

// The pattern picker: a pattern button that opens the pattern bar in a
// drop-down panel. The pattern chosen there is reported with "picked" (one
// int, the code level | number << 2); the button shows the pattern set with
// the setter.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

#define TYPE_PATTERN_PICKER (pattern_picker_get_type())
G_DECLARE_FINAL_TYPE(PatternPicker, pattern_picker, EDITOR, PATTERN_PICKER, GtkBin)

GtkWidget* pattern_picker_new(EditorSession* session, GtkWindow* parent);
// Shown by the button; an open bar keeps the pattern it was opened with.
void pattern_picker_set_active_pattern(PatternPicker* picker, int number, int level);
