/*
 * Turns picker options, report types and reports into newly allocated UTF-8 display text. Language
 * strings are looked up in the preferred language and converted from Latin-1. The report picker's
 * display is worked out in one pass into sensitivity, escaped markup and a padlock state.
 */
#include "gui/picker_text.h"

#include "foundation/convert.h"
#include "foundation/langstr.h"
#include "model/layout.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/workspace.h"

namespace {

// A missing text becomes a new empty string.
char* langstr_text(const KvSettings* settings, const KvLangstr* langstr)
{
    const char* text = kv_util_get_langstr_string(settings, langstr);
    return text ? kv_convert_latin1_to_utf8(text) : g_strdup("");
}

}  // namespace

char* kv_string_picker_option_text(int, gpointer option, gpointer)
{
    return g_strdup(static_cast<const char*>(option));
}

char* kv_langstr_picker_option_text(int, gpointer option, gpointer data)
{
    return langstr_text(static_cast<const KvSettings*>(data), static_cast<const KvLangstr*>(option));
}

char* kv_layout_picker_option_text(int, gpointer option, gpointer data)
{
    if (!option)
        return g_strdup("Kavelstrom default layout");
    const auto* workspace = static_cast<const KvWorkspace*>(data);
    return kv_util_get_layout_string(workspace->settings, static_cast<const KvLayoutSummary*>(option));
}

char* kv_report_type_picker_text(const KvSettings* settings, const KvReportType* report_type)
{
    return report_type ? langstr_text(settings, report_type->name) : g_strdup("");
}

void kv_report_picker_compute_display(const KvSettings* settings, const KvReportType* report_type,
                                      const KvReport* report, KvReportPickerDisplay* display)
{
    // Starts insensitive with no padlock. No report type gives empty markup, and an embryonic one
    // gives an italic notice. Only a real report type makes the picker sensitive, even when no
    // report is chosen.
    display->sensitive = 0;
    display->padlock = KV_REPORT_PICKER_PADLOCK_NONE;
    if (!report_type) {
        display->markup = g_strdup("");
        return;
    }
    if (report_type->embryonic) {
        display->markup = g_strdup("<i>No reports of this type exist yet</i>");
        return;
    }
    display->sensitive = 1;
    if (!report) {
        display->markup = g_strdup("");
        return;
    }
    char* text = kv_util_get_report_string(settings, report);
    // Escaped because the report string is plain text while the display is Pango markup; a title
    // containing "&" or "<" would otherwise break the markup.
    display->markup = g_markup_escape_text(text, -1);
    g_free(text);
    display->padlock = report == kv_report_type_get_ongoing_report(report_type) ? KV_REPORT_PICKER_PADLOCK_OPEN
                                                                                : KV_REPORT_PICKER_PADLOCK_CLOSED;
}
