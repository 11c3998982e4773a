#pragma once

// Display lists: which mark appearances of which reports are drawn for a
// view, and which view appearances a report shows. Items reference the
// appearances, never own them.

#include <glib.h>

struct KvMarkAppearance;
struct KvReport;
struct KvReportType;
struct KvView;
struct KvViewAppearance;

struct KvMarkDisplayListItem {
    KvMarkAppearance* mark_appearance;  // referenced
    gint32 erased;  // the last appearance of a mark that the following report no longer carries
    gint32 dimmed;  // another mark is highlighted
    KvMarkDisplayListItem* prev;
    KvMarkDisplayListItem* next;
};

struct KvMarkDisplayList {
    KvMarkDisplayListItem* items_head;
    KvMarkDisplayListItem* items_tail;
};

struct KvViewDisplayListItem {
    KvViewAppearance* view_appearance;  // referenced
    gint32 earlier;  // from an earlier report: no later one up to the shown one has the view
    KvViewDisplayListItem* prev;
    KvViewDisplayListItem* next;
};

struct KvViewDisplayList {
    KvViewDisplayListItem* items_head;
    KvViewDisplayListItem* items_tail;
};

KvMarkDisplayList* kv_mark_display_list_new(void);
// Frees the items, not the appearances; NULL is allowed.
void kv_mark_display_list_destroy(KvMarkDisplayList* list);
// Flags 0, unlinked.
KvMarkDisplayListItem* kv_mark_display_list_item_new(KvMarkAppearance* mark_appearance);
// Appends.
void kv_mark_display_list_add_item(KvMarkDisplayList* list, KvMarkDisplayListItem* item);
// Unlinks without freeing; returns the item (or head sentinel) before it.
KvMarkDisplayListItem* kv_mark_display_list_item_remove(KvMarkDisplayListItem* item);
// Unlinks and frees; NULL is allowed.
void kv_mark_display_list_item_destroy(KvMarkDisplayListItem* item);
// 0-based position.
int kv_mark_display_list_item_get_index(const KvMarkDisplayListItem* item);
// Appends the mark appearances of the view to draw for the report, oldest
// report first and in each view appearance's order: none when all marks
// are hidden; from earlier reports (with show erased marks) the last
// appearances of marks erased since, flagged erased; with hide unchanged
// marks, the report's appearances that differ from the report before it
// (kv_mark_appearance_is_different). With a highlighted mark ID (not 0)
// every other mark is dimmed.
void kv_mark_display_list_populate(KvMarkDisplayList* list, const KvReportType* report_type, const KvView* view,
                                   KvReport* report, int hide_all_marks, int show_erased_marks,
                                   int hide_unchanged_marks, gint32 highlighted_mark_id);
// Stable: items of equal mark item IDs keep their order.
void kv_mark_display_list_sort_by_id(KvMarkDisplayList* list);

KvViewDisplayList* kv_view_display_list_new(void);
void kv_view_display_list_destroy(KvViewDisplayList* list);
KvViewDisplayListItem* kv_view_display_list_item_new(KvViewAppearance* view_appearance);
void kv_view_display_list_add_item(KvViewDisplayList* list, KvViewDisplayListItem* item);
KvViewDisplayListItem* kv_view_display_list_item_remove(KvViewDisplayListItem* item);
void kv_view_display_list_item_destroy(KvViewDisplayListItem* item);
// The n-th item (0-based), NULL past the end.
KvViewDisplayListItem* kv_view_display_list_get_item(KvViewDisplayList* list, int n);
// Appends the report's view appearances in order; with
// `include_earlier_reports` then, from the newest earlier report to the
// oldest, the appearances of views that no later report up to this one
// shows (flagged earlier), so that each view is listed once.
void kv_view_display_list_populate(KvViewDisplayList* list, KvReport* report, int include_earlier_reports);
