#pragma once

#include "gui/generic_picker.h"

struct KvSettings;

// A picker of a legend filter level (gui/legend_filter_levels.h) for the
// text page or the view pages, by marks or by codesets. It starts at the
// level the default printout settings hold for that page and kind, and
// selects nothing when that level is not offered.

#define KV_TYPE_PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER (kv_printing_gui_legend_filter_level_picker_get_type())
G_DECLARE_FINAL_TYPE(KvPrintingGuiLegendFilterLevelPicker, kv_printing_gui_legend_filter_level_picker, KV,
                     PRINTING_GUI_LEGEND_FILTER_LEVEL_PICKER, KvGenericPicker)

// The settings are borrowed and read only here. `view_page`: 0 the text
// page, 1 view pages; `by_marks`: 1 filter by marks, 0 by codesets.
GtkWidget* kv_printing_gui_legend_filter_level_picker_new(const KvSettings* settings, int view_page, int by_marks);
// The selected level, or the initial level when nothing is selected.
int kv_printing_gui_legend_filter_level_picker_get_current(KvPrintingGuiLegendFilterLevelPicker* picker);
// Selects the option of that level; nothing when no option has it.
void kv_printing_gui_legend_filter_level_picker_set_current(KvPrintingGuiLegendFilterLevelPicker* picker,
                                                            int level);

// Builder wrappers: the picker shown; packed into a box without expanding.
GtkWidget* kv_printing_gui_create_legend_filter_level_picker(const KvSettings* settings, int view_page,
                                                             int by_marks);
GtkWidget* kv_printing_gui_pack_legend_filter_level_picker(GtkWidget* box, const KvSettings* settings,
                                                           int view_page, int by_marks);
