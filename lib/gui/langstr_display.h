#pragma once

// A read-only view of every translation of a multi-language text: each
// language's name in bold, then its text, in the langstr's order.

#include "foundation/langstr.h"

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define KV_TYPE_LANGSTR_DISPLAY (kv_langstr_display_get_type())
G_DECLARE_FINAL_TYPE(KvLangstrDisplay, kv_langstr_display, KV, LANGSTR_DISPLAY, GtkScrolledWindow)

G_END_DECLS

// A display with that size request, a vertical scroll bar when needed and a
// word-wrapping read-only text view.
GtkWidget* kv_langstr_display_new(int width, int height);
// Shows the translations of `langstr` (NULL: nothing); 0 when the display
// has lost its buffer (after destroy), else 1.
int kv_langstr_display_set_text(KvLangstrDisplay* display, const KvLangstr* langstr);
