#pragma once

// The symbol bar: one cell per mark symbol. A press on a cell reports the
// symbol number with "picked" (one int); the active symbol's cell is marked.

#include <gtk/gtk.h>

#define TYPE_SYMBOL_BAR (symbol_bar_get_type())
G_DECLARE_FINAL_TYPE(SymbolBar, symbol_bar, EDITOR, SYMBOL_BAR, GtkWidget)

GtkWidget* symbol_bar_new(int vertical);
void symbol_bar_set_active_symbol(SymbolBar* bar, int symbol);
