#pragma once

#include <gtk/gtk.h>

// The text view through which multi-line document text is typed: as the
// spacifying entry, but line feeds are kept, and Tab moves the keyboard
// focus instead of typing a tab.

#define KV_TYPE_SPACIFYING_TEXT_VIEW (kv_spacifying_text_view_get_type())
G_DECLARE_FINAL_TYPE(KvSpacifyingTextView, kv_spacifying_text_view, KV, SPACIFYING_TEXT_VIEW, GtkTextView)

// A text view with emoji input off.
GtkWidget* kv_spacifying_text_view_new(void);
// Shows the ISO-8859-1 text, normalised.
void kv_spacifying_text_view_set_text(KvSpacifyingTextView* view, const char* text);
// New ISO-8859-1 text, normalised; NULL when the text cannot be converted.
char* kv_spacifying_text_view_get_text(KvSpacifyingTextView* view);
