#pragma once

// Helpers shared by the printing windows and the printout engine.

struct KvLayoutSummary;
struct KvSettings;

// A new ASCII language tag to print in: the first of the user's preferred
// languages that the layout offers ("en" also finds "en-uk"), else the
// layout's first. A custom markup transform offers its own languages; a
// simple layout and the built-in layout (NULL) offer "en-uk" and "sv".
char* kv_printing_utils_get_preferred_layout_langtag(const KvSettings* settings, const KvLayoutSummary* layout);
