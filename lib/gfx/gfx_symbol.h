#pragma once

// Mark symbols: small filled shapes in the unit square (0, 0)-(1, 1), placed
// by symbol tags and repeated by the symbol fill patterns.

#include <cairo.h>
#include <glib.h>

// The number of symbols; valid numbers are 0 to count - 1.
int kv_gfx_symbol_get_count(void);

// Adds the symbol's closed path to the current path, in user units (the
// caller scales the context to the wanted size). An unknown number adds
// nothing.
void kv_gfx_symbol_create_path(cairo_t* cr, gint32 symbol);

// Adds the knock-out outline: the symbol grown outwards by 0.1 of the square
// (the dot by 0.1 of its radius). An unknown number adds the square
// (-0.1, -0.1, 1.2, 1.2).
void kv_gfx_symbol_create_outline(cairo_t* cr, gint32 symbol);
