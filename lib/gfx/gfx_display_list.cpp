/*
 * Builds and edits the display lists of marks and of views, doubly linked lists of zero-filled
 * items that each point at an appearance in a report. Populating a mark list walks the report's
 * list forward from an earlier report to the given one: earlier reports add the marks their
 * successor drops, as erased items, and the given report adds all its marks or only those changed
 * since the previous report. A view list takes the given report's views and, on request, the views
 * that only earlier reports show. The remove functions unlink an item without freeing it, while
 * destroying a list frees every item still linked.
 */
#include "gfx/gfx_display_list.h"

#include "foundation/dlist.h"
#include "model/mark.h"
#include "model/report.h"
#include "model/view.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Both lists share their shape; these serve both.
template <class List>
List* new_list()
{
    // g_new0 zeroes the whole list before its head and tail are set up.
    List* list = g_new0(List, 1);
    kv::dlist::init(list->items_head, list->items_tail);
    return list;
}

template <class Item>
void destroy_item(Item* item)
{
    if (!item)
        return;
    // The item is unlinked before it is freed, so its neighbours no longer point at freed memory;
    // a NULL item is ignored.
    kv::dlist::unlink(item);
    g_free(item);
}

template <class List>
void destroy_list(List* list)
{
    if (!list)
        return;
    kv::dlist::free_list(list->items_head, list->items_tail, [](auto* item) { destroy_item(item); });
    g_free(list);
}

template <class Item>
Item* remove_item(Item* item)
{
    // The item before is taken so a caller can keep walking from it; the removed item stays
    // allocated and must be destroyed separately.
    Item* before = item->prev;
    kv::dlist::unlink(item);
    return before;
}

KvReport* first_report(KvReport* report)
{
    while (KvReport* previous = kv::dlist::previous(report))
        report = previous;
    return report;
}

// The first appearance of each mark in the report's appearance of the view.
using MarkIndex = std::unordered_map<const KvMark*, const KvMarkAppearance*>;

MarkIndex index_marks(const KvReport* report, const KvView* view)
{
    MarkIndex index;
    // emplace never replaces an entry, so a mark that appears twice keeps its first appearance; a
    // NULL report, or one without the view, gives an empty index.
    if (const KvViewAppearance* appearance = report ? kv_report_get_view_appearance_for_view(report, view) : nullptr) {
        KV_DLIST_FOR(mark_appearance, appearance->mark_appearances_head)
            index.emplace(mark_appearance->mark, mark_appearance);
    }
    return index;
}

void add_mark_item(KvMarkDisplayList* list, KvMarkAppearance* appearance, bool erased, gint32 highlighted_mark_id)
{
    KvMarkDisplayListItem* item = kv_mark_display_list_item_new(appearance);
    item->erased = erased;
    const gint32 item_id = appearance->mark ? appearance->mark->item_id : 0;
    // Every item is dimmed except those of the highlighted item id; an appearance without a mark
    // counts as id 0, so it is dimmed whenever any highlight is set.
    item->dimmed = highlighted_mark_id != 0 && item_id != highlighted_mark_id;
    kv_mark_display_list_add_item(list, item);
}

gint32 item_id_of(const KvMarkDisplayListItem* item)
{
    const KvMark* mark = item->mark_appearance ? item->mark_appearance->mark : nullptr;
    return mark ? mark->item_id : 0;
}

}  // namespace

KvMarkDisplayList* kv_mark_display_list_new(void)
{
    return new_list<KvMarkDisplayList>();
}

void kv_mark_display_list_destroy(KvMarkDisplayList* list)
{
    destroy_list(list);
}

KvMarkDisplayListItem* kv_mark_display_list_item_new(KvMarkAppearance* mark_appearance)
{
    KvMarkDisplayListItem* item = g_new0(KvMarkDisplayListItem, 1);
    item->mark_appearance = mark_appearance;
    return item;
}

void kv_mark_display_list_add_item(KvMarkDisplayList* list, KvMarkDisplayListItem* item)
{
    kv::dlist::append(list->items_tail, item);
}

KvMarkDisplayListItem* kv_mark_display_list_item_remove(KvMarkDisplayListItem* item)
{
    return remove_item(item);
}

void kv_mark_display_list_item_destroy(KvMarkDisplayListItem* item)
{
    destroy_item(item);
}

int kv_mark_display_list_item_get_index(const KvMarkDisplayListItem* item)
{
    return kv::dlist::index_of(item);
}

// The reports come from the report's own list, which is its type's.
void kv_mark_display_list_populate(KvMarkDisplayList* list, const KvReportType*, const KvView* view,
                                   KvReport* report, int hide_all_marks, int show_erased_marks,
                                   int hide_unchanged_marks, gint32 highlighted_mark_id)
{
    if (hide_all_marks || !report || !view)
        return;
    KvReport* previous = kv::dlist::previous(report);
    KvReport* first = report;
    // Example: reports A, B, C with C given. Without erased marks only C is visited; with them the
    // walk starts at A, or at B alone when unchanged marks are hidden.
    if (show_erased_marks)
        first = hide_unchanged_marks ? (previous ? previous : report) : first_report(report);
    // With no previous report there is nothing to compare against, so the given report lists all
    // its marks.
    const bool compare = hide_unchanged_marks && previous;

    // The walk follows next and stops at the given report, which must come at or after first in
    // the same list.
    for (KvReport* r = first;; r = r->next) {
        if (const KvViewAppearance* appearance = kv_report_get_view_appearance_for_view(r, view)) {
            // Earlier reports list the marks the next report no longer has;
            // the report itself what changed since the previous one, or all.
            const bool current = r == report;
            // The given report compares with the previous one only when hiding unchanged marks; an
            // earlier report compares with its successor.
            const MarkIndex other = current ? (compare ? index_marks(previous, view) : MarkIndex())
                                            : index_marks(r->next, view);
            KV_DLIST_FOR(mark_appearance, appearance->mark_appearances_head) {
                const auto found = other.find(mark_appearance->mark);
                // A mark still present in the next report is skipped, so an earlier report shows
                // only the marks that disappear, flagged as erased.
                if (!current && found != other.end())
                    continue;
                if (current && found != other.end() && !kv_mark_appearance_is_different(found->second, mark_appearance))
                    continue;
                add_mark_item(list, mark_appearance, !current, highlighted_mark_id);
            }
        }
        if (r == report)
            break;
    }
}

void kv_mark_display_list_sort_by_id(KvMarkDisplayList* list)
{
    std::vector<KvMarkDisplayListItem*> items;
    KV_DLIST_FOR(item, list->items_head)
        items.push_back(item);
    // The sort is stable, so items with equal ids, including every id 0, keep their list order.
    std::stable_sort(items.begin(), items.end(),
                     [](const auto* a, const auto* b) { return item_id_of(a) < item_id_of(b); });
    // Unlinking each item and appending it in sorted order rebuilds the list front to back.
    for (KvMarkDisplayListItem* item : items) {
        kv::dlist::unlink(item);
        kv::dlist::append(list->items_tail, item);
    }
}

KvViewDisplayList* kv_view_display_list_new(void)
{
    return new_list<KvViewDisplayList>();
}

void kv_view_display_list_destroy(KvViewDisplayList* list)
{
    destroy_list(list);
}

KvViewDisplayListItem* kv_view_display_list_item_new(KvViewAppearance* view_appearance)
{
    KvViewDisplayListItem* item = g_new0(KvViewDisplayListItem, 1);
    item->view_appearance = view_appearance;
    return item;
}

void kv_view_display_list_add_item(KvViewDisplayList* list, KvViewDisplayListItem* item)
{
    kv::dlist::append(list->items_tail, item);
}

KvViewDisplayListItem* kv_view_display_list_item_remove(KvViewDisplayListItem* item)
{
    return remove_item(item);
}

void kv_view_display_list_item_destroy(KvViewDisplayListItem* item)
{
    destroy_item(item);
}

KvViewDisplayListItem* kv_view_display_list_get_item(KvViewDisplayList* list, int n)
{
    return kv::dlist::get(list->items_head, n);
}

void kv_view_display_list_populate(KvViewDisplayList* list, KvReport* report, int include_earlier_reports)
{
    if (!report)
        return;
    // The views shown by the reports visited so far, newest first.
    std::unordered_set<const KvView*> shown;
    KV_DLIST_FOR(appearance, report->view_appearances_head) {
        kv_view_display_list_add_item(list, kv_view_display_list_item_new(appearance));
        shown.insert(appearance->view);
    }
    if (!include_earlier_reports)
        return;
    // The walk goes back from the nearest earlier report, so the newest report that shows a view
    // supplies its item.
    for (KvReport* r = kv::dlist::previous(report); r; r = kv::dlist::previous(r)) {
        std::vector<const KvView*> here;
        KV_DLIST_FOR(appearance, r->view_appearances_head) {
            here.push_back(appearance->view);
            if (shown.count(appearance->view))
                continue;
            KvViewDisplayListItem* item = kv_view_display_list_item_new(appearance);
            item->earlier = 1;
            kv_view_display_list_add_item(list, item);
        }
        // The report's views join the set only after its walk, so a view that appears twice in one
        // earlier report gets both items.
        shown.insert(here.begin(), here.end());
    }
}
