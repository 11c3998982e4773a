/*
 * Functions without state that drive the nested choosers. first_level picks where a chain starts.
 * next_level steps down until the pick is the result. chooser_action decides whether a level shows
 * its list, skips itself or reports nothing. list_text builds each row's label.
 */
#include "gui/template_choosers.h"

#include "foundation/convert.h"
#include "foundation/settings.h"
#include "model/template.h"
#include "model/text_sheet.h"

#include <glib.h>

int kv_template_gui_get_first_level(int mode)
{
    switch (mode) {
    case KV_TEMPLATE_MODE_SEGMENTS:
    case KV_TEMPLATE_MODE_BLOCK:
    case KV_TEMPLATE_MODE_ROW:
    case KV_TEMPLATE_MODE_SEGMENT:
    case KV_TEMPLATE_MODE_REPORT_TYPE:
        // Every mode that picks from a report type starts there, including modes 5 and 6, which
        // end at a block or a row.
        return KV_TEMPLATE_LEVEL_REPORT_TYPE;
    case KV_TEMPLATE_MODE_BASIC_DATA_BLOCK:
    case KV_TEMPLATE_MODE_BASIC_DATA_ROW:
        // Basic-data modes start at the blocks of the template's basic-data segment, so no report
        // type or segment is chosen.
        return KV_TEMPLATE_LEVEL_BLOCK;
    default:
        return KV_TEMPLATE_LEVEL_NONE;
    }
}

int kv_template_gui_get_next_level(int level, int mode)
{
    // Example: mode 6 goes from report type to segment to block to row; mode 5 stops after the
    // block.
    switch (level) {
    case KV_TEMPLATE_LEVEL_REPORT_TYPE:
        if (mode == KV_TEMPLATE_MODE_SEGMENTS || mode == KV_TEMPLATE_MODE_REPORT_TYPE)
            return KV_TEMPLATE_LEVEL_NONE;
        return KV_TEMPLATE_LEVEL_SEGMENT;
    case KV_TEMPLATE_LEVEL_SEGMENT:
        return mode == KV_TEMPLATE_MODE_SEGMENT ? KV_TEMPLATE_LEVEL_NONE : KV_TEMPLATE_LEVEL_BLOCK;
    case KV_TEMPLATE_LEVEL_BLOCK:
        if (mode == KV_TEMPLATE_MODE_BASIC_DATA_BLOCK || mode == KV_TEMPLATE_MODE_BLOCK)
            return KV_TEMPLATE_LEVEL_NONE;
        return KV_TEMPLATE_LEVEL_ROW;
    // A row level, or any unknown level, ends the chain.
    default:
        return KV_TEMPLATE_LEVEL_NONE;
    }
}

int kv_template_gui_get_chooser_action(int level, int mode, int count)
{
    // Negative counts count as empty.
    if (count <= 0)
        return KV_TEMPLATE_CHOOSER_NOTHING;
    // A single entry is only worth a window when picking it is the answer.
    if (count == 1 && kv_template_gui_get_next_level(level, mode) != KV_TEMPLATE_LEVEL_NONE)
        return KV_TEMPLATE_CHOOSER_SKIP;
    return KV_TEMPLATE_CHOOSER_SHOW;
}

char* kv_template_gui_get_list_text(const KvSettings* settings, int level, const void* item)
{
    const KvLangstr* text = nullptr;
    const char* untitled = "";
    switch (level) {
    case KV_TEMPLATE_LEVEL_REPORT_TYPE:
        text = static_cast<const KvTemplateReportType*>(item)->name;
        break;
    case KV_TEMPLATE_LEVEL_SEGMENT:
        text = static_cast<const KvTextSheetSegment*>(item)->header;
        untitled = "Untitled segment";
        break;
    case KV_TEMPLATE_LEVEL_BLOCK:
        text = static_cast<const KvTextSheetBlock*>(item)->header;
        untitled = "Untitled block";
        break;
    case KV_TEMPLATE_LEVEL_ROW:
        text = static_cast<const KvTextSheetRow*>(item)->header;
        break;
    default:
        break;
    }
    const char* latin1 = kv_util_get_langstr_string(settings, text);
    // A missing or empty text gives the level's fallback, which is an empty string for report
    // types and rows.
    if (!latin1 || !*latin1)
        return g_strdup(untitled);
    // The setting's string is ISO-8859-1 and the list store shows UTF-8.
    return kv_convert_latin1_to_utf8(latin1);
}
