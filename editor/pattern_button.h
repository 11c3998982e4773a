#pragma once

// A button that shows a fill pattern in a 96 x 24 swatch: the pattern
// picker's.

#include "editor/editor_session.h"

#include <gtk/gtk.h>

#define TYPE_PATTERN_BUTTON (pattern_button_get_type())
G_DECLARE_FINAL_TYPE(PatternButton, pattern_button, EDITOR, PATTERN_BUTTON, GtkButton)

GtkWidget* pattern_button_new(EditorSession* session);
// Number 0 is no pattern; a negative number or level shows nothing.
void pattern_button_set_active_pattern(PatternButton* button, int number, int level);
