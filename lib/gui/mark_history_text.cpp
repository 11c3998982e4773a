/*
 * Builds the history text of one mark. It walks the report type's reports in list order and
 * compares each report's appearance of the mark with the last one written.
 * kv_mark_history_build_text drives the walk and adds a bold report title per entry.
 * append_changes, append_erasure and the codes line turn each comparison into "\n- ..." lines.
 */
#include "gui/mark_history_text.h"

#include "foundation/convert.h"
#include "foundation/dlist.h"
#include "foundation/guards.h"
#include "foundation/remark_list.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/tag.h"

namespace {

bool has_description(const KvMarkAppearance* appearance)
{
    return appearance->description != nullptr;
}

// The lines of a changed appearance after `previous`.
void append_changes(std::string& text, const KvMarkAppearance* previous, const KvMarkAppearance* current)
{
    if (previous->color != current->color)
        text += "\n- Changed colour";
    if (kv_mark_appearance_drawing_is_different(previous, current))
        text += "\n- Changed drawing";
    // Added lists the codes of current missing from previous, and Removed lists the reverse; each
    // is "" when there is no such code.
    text += kv_mark_history_create_codes_line("Added", current, previous);
    text += kv_mark_history_create_codes_line("Removed", previous, current);
    // Comment changes are reported only when both appearances carry the ID; when the ID itself
    // comes or goes, its comment is named in that same line.
    if (previous->id_placed && current->id_placed) {
        if (!has_description(previous) && has_description(current))
            text += "\n- Added comment";
        else if (has_description(previous) && has_description(current) &&
                 !kv_langstr_is_identical(previous->description, current->description))
            text += "\n- Changed comment";
        else if (has_description(previous) && !has_description(current))
            text += "\n- Removed comment";
    } else if (current->id_placed) {
        text += has_description(current) ? "\n- Added ID and comment" : "\n- Added ID";
    } else if (previous->id_placed) {
        text += has_description(previous) ? "\n- Removed ID and comment" : "\n- Removed ID";
    }
}

// Called with the last appearance before the mark vanished. A placed removal ID adds "Added ID"
// when that appearance had no ID, and a removal comment is named in either case.
void append_erasure(std::string& text, const KvMark* mark, const KvMarkAppearance* last)
{
    text += "\n- Erased";
    if (!mark->removal_id_placed)
        return;
    if (!last->id_placed)
        text += mark->removal_comment ? "\n- Added ID and removal comment" : "\n- Added ID";
    else if (mark->removal_comment)
        text += "\n- Added removal comment";
}

}  // namespace

std::string kv_mark_history_create_codes_line(const char* word, const KvMarkAppearance* appearance,
                                              const KvMarkAppearance* other)
{
    // Collects each code once into a sorted remark list and skips codes that `other` carries. For
    // example, tags holding B2, A1 and B2, checked against an `other` holding A1, give the single
    // code B2.
    kv::RemarkListPtr codes(kv_remark_list_new());
    KV_DLIST_FOR(tag, appearance->remarktags_head) {
        KV_DLIST_FOR(tag_code, tag->codes_head) {
            if (other && kv_mark_appearance_has_remark_code(other, tag_code->code))
                continue;
            if (kv_remark_list_get_remark_for_code(codes.get(), tag_code->code))
                continue;
            KvRemark* remark = kv_remark_new();
            remark->code = g_strdup(tag_code->code);
            kv_remark_list_add_remark_sorted(codes.get(), remark);
        }
    }
    const int count = kv::dlist::count(codes->head);
    if (count == 0)
        return {};
    std::string line = std::string("\n- ") + word + " remark code" + (count > 1 ? "s" : "") + " ";
    // Joins the codes with commas and puts " and " before the last: for three codes, index 1 gets
    // ", " and index 2 gets " and ", giving "A1, A2 and A3".
    int index = 0;
    KV_DLIST_FOR(remark, codes->head) {
        if (index > 0)
            line += index == count - 1 ? " and " : ", ";
        kv::GStr code(kv_convert_latin1_to_utf8(remark->code));
        line += code ? code.get() : "";
        index++;
    }
    return line;
}

std::vector<KvMarkHistoryRun> kv_mark_history_build_text(const KvSettings* settings,
                                                         const KvReportType* report_type, const KvMark* mark)
{
    std::vector<KvMarkHistoryRun> runs;
    const KvMarkAppearance* previous = nullptr;
    // Puts a blank line before every heading but the first, then the report title in bold and a
    // newline.
    auto heading = [&](const KvReport* report) {
        if (!runs.empty())
            runs.push_back({"\n\n", false});
        kv::GStr title(kv_util_get_report_string(settings, report));
        runs.push_back({title ? title.get() : "", true});
        runs.push_back({"\n", false});
    };
    KV_DLIST_FOR(report, report_type->reports_head) {
        const KvMarkAppearance* current = kv_report_get_mark_appearance_for_mark(report, mark);
        // The mark is missing from this report. Before its first appearance the report is skipped;
        // after it, the report records the erasure and the walk stops, so later reports are never
        // read.
        if (!current) {
            if (!previous)
                continue;
            heading(report);
            std::string text;
            append_erasure(text, mark, previous);
            runs.push_back({text, false});
            break;
        }
        // A report whose appearance equals the last written one adds nothing, and `previous` moves
        // only to reports that were written.
        if (previous && !kv_mark_appearance_is_different(previous, current))
            continue;
        heading(report);
        std::string text;
        if (!previous) {
            text += "\n- Created";
            text += kv_mark_history_create_codes_line("Added", current, nullptr);
            if (current->id_placed)
                text += has_description(current) ? "\n- Added ID and comment" : "\n- Added ID";
        } else {
            append_changes(text, previous, current);
        }
        runs.push_back({text, false});
        previous = current;
    }
    return runs;
}
