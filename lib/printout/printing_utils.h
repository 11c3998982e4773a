#pragma once

// Helpers shared by the printing windows and the printout engine.

struct KvLayoutSummary;
struct KvSettings;

// The first of the tags for the preferred languages ("en" also finds
// "en-uk"), else the first tag; a new text.
char* kv_printing_utils_pick_langtag(const KvSettings* settings, const char* const* tags, int count);
// A new ASCII language tag to print in: the first of the user's preferred
// languages that the layout offers ("en" also finds "en-uk"), else the
// layout's first. A custom markup transform offers its own languages; a
// simple layout and the built-in layout (NULL) offer "en-uk" and "sv".
char* kv_printing_utils_get_preferred_layout_langtag(const KvSettings* settings, const KvLayoutSummary* layout);
