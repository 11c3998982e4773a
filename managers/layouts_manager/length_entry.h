#pragma once

// A length in a layout: a number entry beside a unit picker of "cm", "in",
// "mm" and "pt" ("pt" at first). The number is shown and typed with the
// locale's decimal character; values go in and out as stored in layouts
// (layouts_manager/length_value.h).

#include <gtk/gtk.h>

#define LAYOUTS_TYPE_LENGTH_ENTRY (length_entry_get_type())
G_DECLARE_FINAL_TYPE(LengthEntry, length_entry, LAYOUTS, LENGTH_ENTRY, GtkBox)

// `activates_default`: whether Enter in the number entry activates the
// window's default button.
GtkWidget* length_entry_new(int activates_default);
void length_entry_clear_number(LengthEntry* entry);
void length_entry_set_number(LengthEntry* entry, double number);
// Selects the unit: 1, or 0 for a text not in the table (nothing changes).
int length_entry_set_unit(LengthEntry* entry, const char* unit);
// Shows a stored length. The number parser's messages, "Unsupported length
// unit."; nothing changes on failure.
int length_entry_set_value(LengthEntry* entry, const char* value);
// The stored text of the entry (new), or NULL with success when the number
// is only white space. The number parser's messages.
int length_entry_get_value(LengthEntry* entry, char** value);
// The widgets inside, for tests.
GtkWidget* length_entry_get_number_entry(LengthEntry* entry);
GtkWidget* length_entry_get_unit_picker(LengthEntry* entry);
