#pragma once

// What the layout editing window works on, without the window: the simple
// layout to edit at a path (a new one when no file is there) and its logo
// bytes, and the defaults of a layout without logo.

#include <glib.h>

struct KvLayoutSummary;

// The height and placement a layout without logo starts from.
inline constexpr char layout_editing_default_logo_height[] = "1.5cm";

// A new simple summary for the path with the defaults: placement "float
// right", height 1.5 cm.
KvLayoutSummary* layout_editing_new_summary(const char* path);
// The summary to edit and its logo's bytes as stored (*logo NULL without a
// logo; the caller frees both), or NULL with the error chain set: "Something
// went wrong when accessing the layout file:\n\n%s" when the path cannot be
// queried, else "Error when loading the layout file:\n\n%s" in front of the
// cause ("Wrong layout type.", "Could not read logo image file.", the
// readers' messages). No file at the path gives a new summary.
KvLayoutSummary* layout_editing_load(const char* path, guint8** logo, gsize* logo_length);
