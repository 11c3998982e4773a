#pragma once

// The pattern bar: a column for no pattern and one per fill pattern, each
// with a cell per density level. A press on a cell reports the pattern code
// level | number << 2 with "picked" (one int); the active cells are marked.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

#define TYPE_PATTERN_BAR (pattern_bar_get_type())
G_DECLARE_FINAL_TYPE(PatternBar, pattern_bar, EDITOR, PATTERN_BAR, GtkWidget)

GtkWidget* pattern_bar_new(EditorSession* session);
void pattern_bar_set_active_pattern(PatternBar* bar, int number, int level);
