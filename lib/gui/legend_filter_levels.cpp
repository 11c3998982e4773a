/*
 * Lists, labels and looks up the default for the legend filter levels the pickers offer. Levels
 * are 1 to 3 for both kinds, and each kind has its own label table.
 */
#include "gui/legend_filter_levels.h"

#include "foundation/settings.h"

int kv_printing_gui_legend_filter_level_get_options(int view_page, int by_marks, int levels[3])
{
    int count = 0;
    // The menu always offers 3, then 2 except on the text page filtering by marks, then 1. The
    // count is therefore 3 or 2.
    levels[count++] = 3;
    if (view_page || !by_marks)
        levels[count++] = 2;
    levels[count++] = 1;
    return count;
}

const char* kv_printing_gui_legend_filter_level_get_text(int by_marks, int level)
{
    static constexpr const char* mark_texts[] = {"Marks in all views", "Marks in this view only", "No marks"};
    static constexpr const char* codeset_texts[] = {"All codesets", "Primary codeset only", "No codesets"};
    if (level < 1 || level > 3)
        return "";
    // Level 1 maps to index 0; the range check above keeps the index within both tables.
    return (by_marks ? mark_texts : codeset_texts)[level - 1];
}

int kv_printing_gui_legend_filter_level_get_default(const KvSettings* settings, int view_page, int by_marks)
{
    if (view_page)
        return by_marks ? settings->printout_view_page_legend_mark_filter_level
                        : settings->printout_view_page_legend_codeset_filter_level;
    return by_marks ? settings->printout_text_page_legend_mark_filter_level
                    : settings->printout_text_page_legend_codeset_filter_level;
}
