#pragma once

// The legend filter levels a picker offers: by marks 1 "Marks in all views",
// 2 "Marks in this view only" (view pages only), 3 "No marks"; by codesets
// 1 "All codesets", 2 "Primary codeset only", 3 "No codesets". Options are
// listed 3 first.

struct KvSettings;

// Fills `levels` (room for 3) with the offered levels in menu order and
// returns how many there are.
int kv_printing_gui_legend_filter_level_get_options(int view_page, int by_marks, int levels[3]);
// The option text of a level; "" for a level that is none of the above.
// Borrowed.
const char* kv_printing_gui_legend_filter_level_get_text(int by_marks, int level);
// The default printout settings' level for the page and kind.
int kv_printing_gui_legend_filter_level_get_default(const KvSettings* settings, int view_page, int by_marks);
