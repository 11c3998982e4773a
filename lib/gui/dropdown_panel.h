#pragma once

#include "gui/window_stack.h"

#include <gtk/gtk.h>

// A popup panel that opens at the pointer and closes on a click outside it.
// While open it holds the pointing devices, so that the click that closes it
// reaches no other window.

#define KV_TYPE_DROPDOWN_PANEL (kv_dropdown_panel_get_type())
G_DECLARE_FINAL_TYPE(KvDropdownPanel, kv_dropdown_panel, KV, DROPDOWN_PANEL, GtkWindow)

// A hidden modal popup, transient for the parent and destroyed with it;
// with `margin` an 8-pixel margin around its child. Both are borrowed.
GtkWidget* kv_dropdown_panel_new(KvWindowStack* stack, GtkWindow* parent, int margin);
// Shows the panel at the pointer, inside the monitor, and grabs the pointing
// devices. When the grab fails it shows "Internal error 7834" and destroys
// the panel.
void kv_dropdown_panel_open(KvDropdownPanel* panel);
