#pragma once

#include <gtk/gtk.h>

// The entry through which document text is typed: only characters that
// ISO-8859-1 can hold get in, typed or pasted white space arrives as blanks
// (the display beeps when it had to change an insertion), and the text goes
// in and out as ISO-8859-1, stripped at both ends. A compact entry also
// collapses runs of white space into one blank.

#define KV_TYPE_SPACIFYING_ENTRY (kv_spacifying_entry_get_type())
G_DECLARE_FINAL_TYPE(KvSpacifyingEntry, kv_spacifying_entry, KV, SPACIFYING_ENTRY, GtkEntry)

// An entry with emoji input off.
GtkWidget* kv_spacifying_entry_new(int compact);
// Shows the ISO-8859-1 text, normalised.
void kv_spacifying_entry_set_text(KvSpacifyingEntry* entry, const char* text);
// New ISO-8859-1 text, normalised; NULL when the text cannot be converted.
char* kv_spacifying_entry_get_text(KvSpacifyingEntry* entry);
