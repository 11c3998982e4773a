/*
 * Plain helpers behind the legacy Printout window: its view and close-up rows, a layout's named
 * papers, and which paper or layout to select. They also decide whether the text sheet starts
 * included and read the layout summaries of a workspace. Texts from the settings and from layout
 * files pass through utf8(), which converts them from Latin-1. The two choose functions return
 * indices into vectors built by the other functions, with -1 for an empty vector.
 */
#include "gui/legacy_printout_rules.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/error.h"
#include "foundation/fs_utils.h"
#include "foundation/guards.h"
#include "foundation/settings.h"
#include "gfx/gfx_display_list.h"
#include "model/closeup.h"
#include "model/layout.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/text_sheet.h"
#include "model/view.h"
#include "model/workspace.h"

#include <string.h>

namespace {

// A NULL input and a failed conversion both give "", so callers always get a string.
std::string utf8(const char* latin1)
{
    kv::GStr text(kv_convert_latin1_to_utf8(latin1 ? latin1 : ""));
    return text ? text.get() : "";
}

}  // namespace

// A view named "Front" with close-ups of items 12 and 40 gives three rows: "Front", "Front: 12"
// and "Front: 40". The close-up rows carry the same appearance.
std::vector<KvLegacyPrintoutViewRow> kv_legacy_printout_view_rows(const KvSettings* settings, KvReport* report,
                                                                  int show_erased_views)
{
    std::vector<KvLegacyPrintoutViewRow> rows;
    KvViewDisplayList* views = kv_view_display_list_new();
    kv_view_display_list_populate(views, report, show_erased_views);
    KV_DLIST_FOR(item, views->items_head) {
        KvViewAppearance* appearance = item->view_appearance;
        const std::string name = utf8(kv_util_get_langstr_string(settings, appearance->name));
        rows.push_back({name, appearance, nullptr});
        KV_DLIST_FOR(closeup, appearance->closeups_head)
            rows.push_back({name + ": " + std::to_string(closeup->item_id), appearance, closeup});
    }
    // The display list is built only for this walk and destroyed before returning.
    kv_view_display_list_destroy(views);
    return rows;
}

std::vector<KvLegacyPrintoutPaper> kv_legacy_printout_papers(const KvSettings* settings,
                                                             const KvLegacyLayoutSummary* layout)
{
    std::vector<KvLegacyPrintoutPaper> papers;
    // A NULL layout gives an empty list.
    for (const KvLegacyLayoutPaper* paper = layout ? layout->papers : nullptr; paper; paper = paper->next) {
        const char* name = kv_util_get_langstr_string(settings, paper->name);
        // Unnamed papers are skipped, so result indices need not match positions in the layout's
        // chain.
        if (name && *name)
            papers.push_back({paper->id, utf8(name)});
    }
    return papers;
}

int kv_legacy_printout_choose_paper(const std::vector<KvLegacyPrintoutPaper>& papers, const char* previous_id,
                                    const char* last_used_id)
{
    // For IDs A, B, A with previous "B", index 1 is chosen here; with no previous and last-used
    // "A", the backward loop gives index 2.
    for (size_t i = 0; previous_id && i < papers.size(); i++) {
        if (papers[i].id == previous_id)
            return static_cast<int>(i);
    }
    // Where several papers share the last-used ID, the last of them.
    for (size_t i = papers.size(); last_used_id && i-- > 0;) {
        if (papers[i].id == last_used_id)
            return static_cast<int>(i);
    }
    return papers.empty() ? -1 : 0;
}

int kv_legacy_printout_text_sheet_has_contents(const KvObjectFile* object_file, const KvReportType* report_type,
                                               const KvReport* report)
{
    const KvTextSheetSegment* basic =
        kv_object_file_get_basic_data_segment_for_report(object_file, report_type, report);
    // The basic-data segment may be missing, but report->text_sheet is dereferenced and must be
    // set.
    return (basic && !kv::dlist::is_empty(basic->blocks_head)) ||
           !kv::dlist::is_empty(report->text_sheet->segments_head);
}

std::vector<KvLegacyPrintoutLayout> kv_legacy_printout_read_workspace_layouts(const KvWorkspace* workspace)
{
    std::vector<KvLegacyPrintoutLayout> layouts;
    KvFolder* folder = kv_fs_utils_open_folder(workspace->layouts_folder_path);
    // An unreadable folder is not an error here; the error is cleared and the list is empty.
    if (!folder) {
        kv_error_clear();
        return layouts;
    }
    char* name = nullptr;
    // Ends when the folder reports no more entries or hands back no name.
    while (kv_fs_utils_next_folder_entry(folder, &name) && name) {
        // Takes ownership of the entry name, so it is freed on every path, including each
        // `continue`.
        kv::GStr owned(name);
        const size_t length = strlen(name);
        // The length check guards the suffix pointer; "plan.LAYOUT" and even ".layout" pass.
        if (length < 7 || g_ascii_strcasecmp(name + length - 7, ".layout") != 0)
            continue;
        kv::GStr path(kv_fs_utils_create_path_in_folder(workspace->layouts_folder_path, name));
        kv::LegacyLayoutSummaryPtr summary(kv_legacy_layout_read_summary(path.get()));
        if (!summary)
            continue;
        kv::GStr text(kv_util_get_legacy_layout_string(workspace->settings, summary.get()));
        // A layout without display text shows its file name; the summary is moved in, so the
        // vector owns it.
        layouts.push_back({text ? text.get() : name, name, std::move(summary)});
    }
    kv_fs_utils_close_folder(folder);
    // Files that failed to read may have set the error chain; it is cleared so a partial list
    // counts as success.
    kv_error_clear();
    return layouts;
}

// The file name must match exactly, case included; the first match wins.
int kv_legacy_printout_choose_layout(const std::vector<KvLegacyPrintoutLayout>& layouts, const char* last_used)
{
    for (size_t i = 0; last_used && i < layouts.size(); i++) {
        if (layouts[i].file_name == last_used)
            return static_cast<int>(i);
    }
    return layouts.empty() ? -1 : 0;
}
