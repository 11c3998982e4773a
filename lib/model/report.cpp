/*
 * Defines a report: its owned fields, its view appearances, and the lookups that find a mark
 * appearance or close-up anywhere in those appearances. It also traces the history of one mark or
 * close-up by walking backwards along the report list from a given report. The list has sentinel
 * nodes at both ends, so the walks treat any node with a null link as the end. One History
 * template holds the three walks (first, erasing, last change), and two small factories plug in
 * how to find the item and how to compare two of its looks. A report's picker text is built last
 * from its date, description and signature.
 */
#include "model/report.h"

#include "foundation/convert.h"
#include "foundation/guards.h"
#include "foundation/platform_locale.h"
#include "foundation/settings.h"
#include "model/closeup.h"
#include "model/mark.h"
#include "model/record.h"
#include "model/text_sheet.h"
#include "model/view.h"

#include <string>

namespace kv::record {

// Tells the generic record helpers which members of a report they create, clone and free.
// text_sheet is not listed, so kv_report_destroy frees it by hand.
template <>
struct Owned<KvReport> : OwnsNothing {
    static constexpr std::tuple strings{&KvReport::signature};
    static constexpr std::tuple langstrs{&KvReport::description};
    static constexpr std::tuple lists{List<KvReport, KvViewAppearance>{
        &KvReport::view_appearances_head, &KvReport::view_appearances_tail, kv_view_appearance_clone,
        kv_view_appearance_destroy}};
    static constexpr std::tuple remark_lists{&KvReport::remarks};
};

}  // namespace kv::record

// The signature starts as an owned empty string rather than NULL, so readers of the field never
// meet a null signature from a new report.
KvReport* kv_report_new(void)
{
    KvReport* report = kv::record::create<KvReport>();
    report->signature = g_strdup("");
    report->text_sheet = kv_text_sheet_new();
    return report;
}

void kv_report_remove(KvReport* report)
{
    kv::dlist::unlink(report);
}

void kv_report_destroy(KvReport* report)
{
    if (!report)
        return;
    // The text sheet is freed here because the Owned traits above do not cover it;
    // kv::record::destroy then frees the listed members.
    if (report->text_sheet)
        kv_text_sheet_destroy(report->text_sheet);
    kv::record::destroy(report);
}

int kv_report_get_index(const KvReport* report)
{
    return kv::dlist::index_of(report);
}

// The new clone is made before the old text is freed, so passing the report's own description back
// in is harmless.
void kv_report_set_description(KvReport* report, const KvLangstr* description)
{
    KvLangstr* old = report->description;
    report->description = kv_langstr_clone(description);
    kv_langstr_free(old);
}

// NULL is stored as "". The copy is made before the old string is freed, so passing
// report->signature itself still works.
void kv_report_set_signature(KvReport* report, const char* signature)
{
    char* old = report->signature;
    report->signature = g_strdup(signature ? signature : "");
    g_free(old);
}

KV_RECORD_ADD(kv_report_add_view_appearance, KvReport, KvViewAppearance, view_appearances_tail)

KvViewAppearance* kv_report_get_view_appearance(const KvReport* report, int index)
{
    return kv::dlist::get(report->view_appearances_head, index);
}

KvViewAppearance* kv_report_get_view_appearance_for_view(const KvReport* report, const KvView* view)
{
    KV_DLIST_FOR(appearance, report->view_appearances_head) {
        if (appearance->view == view)
            return appearance;
    }
    return nullptr;
}

void kv_report_copy_view_appearances(KvReport* destination, const KvReport* source)
{
    kv::dlist::append_clones(destination->view_appearances_tail, source->view_appearances_head,
                             kv_view_appearance_clone);
}

// View appearances are searched in list order and the first hit wins, so a mark present in two
// views is found in the earlier view.
KvMarkAppearance* kv_report_get_mark_appearance_for_mark(const KvReport* report, const KvMark* mark)
{
    KV_DLIST_FOR(appearance, report->view_appearances_head) {
        if (KvMarkAppearance* found = kv_view_appearance_get_mark_appearance_for_mark(appearance, mark))
            return found;
    }
    return nullptr;
}

// Searches the same way as the mark lookup, returning the first close-up with the ID across all
// view appearances.
KvCloseup* kv_report_get_closeup(const KvReport* report, gint32 item_id)
{
    KV_DLIST_FOR(appearance, report->view_appearances_head) {
        if (KvCloseup* found = kv_view_appearance_get_closeup(appearance, item_id))
            return found;
    }
    return nullptr;
}

namespace {

// A report of the list, not one of its sentinels.
KvReport* element(KvReport* report)
{
    // Sentinels are the nodes with a null prev (the head) or a null next (the tail). Any node
    // linked on both sides is a real report.
    return report && report->prev && report->next ? report : nullptr;
}

// Precondition: report is non-null. The result is NULL once the walk reaches the head sentinel.
KvReport* before(KvReport* report)
{
    return element(report->prev);
}

// The walks of one kind of item: Find gives the item's appearance in a
// report (or NULL), Differ compares two appearances.
template <class Find, class Differ>
struct History {
    Find find;
    Differ differ;

    // Walks back to the start of the list and keeps the last report seen that has the item. Gaps
    // do not stop it. Example: item in reports 1 and 3, starting at 4, the result is 1. The start
    // report itself counts.
    KvReport* first(KvReport* report) const
    {
        KvReport* earliest = nullptr;
        for (KvReport* r = report; r; r = before(r)) {
            if (find(r))
                earliest = r;
        }
        return earliest;
    }

    // Only a report that lacks the item can be an erasing report. It finds the nearest earlier
    // report that has the item and returns the one right after it. Example: item in 1 and 2,
    // missing from 3 and 4, starting at 4, the result is 3. If no earlier report has it, the
    // result is NULL.
    KvReport* erasing(KvReport* report) const
    {
        if (find(report))
            return nullptr;
        for (KvReport* r = before(report); r; r = before(r)) {
            if (find(r))
                return r->next;
        }
        return nullptr;
    }

    // First finds the nearest report at or before the start that has the item (the holder). It
    // then walks back through the unbroken run of earlier reports that have it, comparing each
    // with the holder's look. Example: looks A, B, B in reports 1 to 3, starting at 3, the result
    // is 2. A gap (a report missing the item) gives NULL. So does a run that reaches the list
    // start unchanged.
    KvReport* last_change(KvReport* report) const
    {
        KvReport* holder = report;
        while (holder && !find(holder))
            holder = before(holder);
        if (!holder)
            return nullptr;
        const auto* look = find(holder);
        for (KvReport* r = before(holder); r; r = before(r)) {
            const auto* earlier = find(r);
            if (!earlier)
                return nullptr;
            if (differ(earlier, look))
                return r->next;
        }
        return nullptr;
    }
};

// The lambda captures the mark pointer by value, so the History stays valid as long as the mark
// does.
auto mark_history(const KvMark* mark)
{
    auto find = [mark](const KvReport* r) { return kv_report_get_mark_appearance_for_mark(r, mark); };
    return History<decltype(find), decltype(&kv_mark_appearance_is_different)>{find,
                                                                             kv_mark_appearance_is_different};
}

// Close-ups are matched by item ID rather than by pointer.
auto closeup_history(gint32 item_id)
{
    auto find = [item_id](const KvReport* r) { return kv_report_get_closeup(r, item_id); };
    return History<decltype(find), decltype(&kv_closeup_is_different)>{find, kv_closeup_is_different};
}

}  // namespace

KvReport* kv_report_get_first_report_for_mark(KvReport* report, const KvMark* mark)
{
    return mark_history(mark).first(report);
}

KvReport* kv_report_get_erasing_report_for_mark(KvReport* report, const KvMark* mark)
{
    return mark_history(mark).erasing(report);
}

KvReport* kv_report_get_last_change_report_for_mark(KvReport* report, const KvMark* mark)
{
    return mark_history(mark).last_change(report);
}

// Falls back to the first report when the mark never changed, so the result is NULL only when no
// report up to this one has the mark.
KvReport* kv_report_get_last_modified_report_for_mark(KvReport* report, const KvMark* mark)
{
    auto history = mark_history(mark);
    KvReport* changed = history.last_change(report);
    return changed ? changed : history.first(report);
}

KvReport* kv_report_get_first_report_for_closeup(KvReport* report, gint32 item_id)
{
    return closeup_history(item_id).first(report);
}

KvReport* kv_report_get_erasing_report_for_closeup(KvReport* report, gint32 item_id)
{
    return closeup_history(item_id).erasing(report);
}

// Unlike the mark variant, this has no fallback to the first report, so an unchanged close-up
// gives NULL.
KvReport* kv_report_get_last_modified_report_for_closeup(KvReport* report, gint32 item_id)
{
    return closeup_history(item_id).last_change(report);
}

int kv_report_compare_dates(const KvReport* a, const KvReport* b)
{
    return kv_date_compare(&a->date, &b->date);
}

// Each part is added only when present, and add puts two blanks before every part except the
// first. Example: no date, description "Front", signature "AB" gives "Front  (AB)". With no parts
// the result is an empty string. The caller frees the result with g_free.
char* kv_util_get_report_string(const KvSettings* settings, const KvReport* report)
{
    std::string text;
    auto add = [&text](const char* part) {
        if (!text.empty())
            text += "  ";
        text += part;
    };
    if (!kv_date_is_empty(&report->date)) {
        // A date the locale cannot format is left out.
        if (kv::GStr date(kv_platform_get_date_string(&report->date)); date)
            add(date.get());
    }
    if (const char* description = kv_util_get_langstr_string(settings, report->description);
        description && *description)
        add(kv::GStr(kv_convert_latin1_to_utf8(description)).get());
    if (report->signature && *report->signature) {
        kv::GStr signature(kv_convert_latin1_to_utf8(report->signature));
        add(("(" + std::string(signature.get()) + ")").c_str());
    }
    return g_strdup(text.c_str());
}
