#pragma once

// The texts of lengths in layouts: a number with "." as decimal character
// directly followed by one of the units "cm", "in", "mm", "pt", as the
// LengthEntry reads and writes them.

#include <glib.h>

inline constexpr const char* length_value_units[] = {"cm", "in", "mm", "pt"};
inline constexpr int length_value_unit_count = 4;

// The unit's index in length_value_units, or -1.
int length_value_find_unit(const char* unit);
// Splits a stored length. The number parser's messages; "Unsupported length
// unit." for a unit not in the table.
int length_value_split(const char* text, double* number, int* unit_index);
// The stored text of what the user typed (the number with the locale's
// decimal character) and the unit: a new text, or NULL with success when
// the number is only white space. The number parser's messages.
int length_value_compose(const char* number_text, int unit_index, char** value);
