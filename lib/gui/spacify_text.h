#pragma once

#include <glib.h>

// The text rules of the spacifying entry and text view: only characters that
// ISO-8859-1 can hold reach them, and every white-space character other than
// the blank (and, in the text view, the line feed) becomes a blank.

enum KvSpacifyMode {
    KV_SPACIFY_ENTRY,          // one line, inner white space kept as blanks
    KV_SPACIFY_ENTRY_COMPACT,  // one line, runs of white space as one blank
    KV_SPACIFY_TEXT_VIEW,      // line feeds kept
};

// 1 when the UTF-8 text (`length` bytes, -1 up to its NUL) is not valid
// UTF-8, holds a character outside ISO-8859-1, or holds white space other
// than the blank (and the line feed when `keep_newlines` is set).
int kv_spacify_text_needs_fixing(const char* text, gssize length, int keep_newlines);
// The text with each white-space character turned into one blank (line feeds
// kept when `keep_newlines` is set) and every character outside ISO-8859-1
// deleted. New text; NULL for text that is not valid UTF-8.
char* kv_spacify_fix_text(const char* text, gssize length, int keep_newlines);

// What the widget's get operation returns for the UTF-8 text it shows: fixed,
// in ISO-8859-1, stripped at both ends and spacified by the mode. New text;
// NULL when the text cannot be fixed or converted.
char* kv_spacify_text_to_latin1(const char* text, KvSpacifyMode mode);
// What the widget's set operation shows for an ISO-8859-1 text: in UTF-8,
// stripped and spacified by the mode, nothing left that needs fixing. New
// text.
char* kv_spacify_text_from_latin1(const char* text, KvSpacifyMode mode);
