#pragma once

#include "foundation/date.h"
#include "gui/window_stack.h"

#include <gtk/gtk.h>

// A button showing a date in the user's short format; a click opens a
// calendar at the pointer, and each day chosen there becomes the button's
// date at once. A double click, or a click outside, closes the calendar.
// The button emits nothing of its own: callers read the date when they
// need it.

#define KV_TYPE_DATE_BUTTON (kv_date_button_get_type())
G_DECLARE_FINAL_TYPE(KvDateButton, kv_date_button, KV, DATE_BUTTON, GtkButton)

// The stack and parent window (for the calendar's panel) are borrowed; the
// date is copied, NULL is the empty date ("Not set").
GtkWidget* kv_date_button_new(KvWindowStack* stack, GtkWindow* parent, const KvDate* date);
// Copies the current date into `date`.
void kv_date_button_get_date(KvDateButton* button, KvDate* date);
