#pragma once

// Reports: one dated documentation of the object within a report type, with
// its text sheet, how each view looks in it and its frozen remarks; and the
// queries that trace a mark's or close-up's history across the reports of
// one type (the walks follow the type's report list through the links).

#include "foundation/date.h"
#include "foundation/langstr.h"
#include "foundation/remark_list.h"
#include "foundation/uuid.h"

#include <glib.h>

struct KvCloseup;
struct KvMark;
struct KvMarkAppearance;
struct KvSettings;
struct KvTextSheet;
struct KvView;
struct KvViewAppearance;

struct KvReport {
    KvUuid uuid;              // nil until the report is started
    KvDate date;              // empty until the report is started
    KvLangstr* description;   // owned
    char* signature;          // Latin-1, owned
    KvTextSheet* text_sheet;  // owned; its basic-data segment is the frozen copy of a locked report
    KvViewAppearance* view_appearances_head;
    KvViewAppearance* view_appearances_tail;
    KvRemarkList* remarks;    // owned; the descriptions frozen for this report
    KvReport* prev;
    KvReport* next;
};

// Nil UUID, empty date and description, signature "", a new text sheet, no
// view appearances, no remarks.
KvReport* kv_report_new(void);
void kv_report_remove(KvReport* report);
// Unlinks and frees the report with everything it owns; NULL is allowed.
void kv_report_destroy(KvReport* report);
int kv_report_get_index(const KvReport* report);

// Clones the text; the caller keeps its own.
void kv_report_set_description(KvReport* report, const KvLangstr* description);
// Copies the text.
void kv_report_set_signature(KvReport* report, const char* signature);

void kv_report_add_view_appearance(KvReport* report, KvViewAppearance* appearance);
// The appearance at a 0-based position; NULL past the end.
KvViewAppearance* kv_report_get_view_appearance(const KvReport* report, int index);
// The first appearance of the view, or NULL.
KvViewAppearance* kv_report_get_view_appearance_for_view(const KvReport* report, const KvView* view);
// Appends deep clones of all the source's view appearances.
void kv_report_copy_view_appearances(KvReport* destination, const KvReport* source);

// The first appearance of the mark in the report's view appearances, in list
// order, or NULL.
KvMarkAppearance* kv_report_get_mark_appearance_for_mark(const KvReport* report, const KvMark* mark);
// The first close-up with that item ID, or NULL.
KvCloseup* kv_report_get_closeup(const KvReport* report, gint32 item_id);

// History of a mark, each a report of the same type or NULL:
// first: the earliest report up to and including this one that has the mark;
// erasing: the report in which the mark disappeared, when this one lacks it;
// last change: the report in which the mark last took the look it has in
// the latest report up to this one that has it, when it ever changed;
// last modified: the last change report, else the first report.
KvReport* kv_report_get_first_report_for_mark(KvReport* report, const KvMark* mark);
KvReport* kv_report_get_erasing_report_for_mark(KvReport* report, const KvMark* mark);
KvReport* kv_report_get_last_change_report_for_mark(KvReport* report, const KvMark* mark);
KvReport* kv_report_get_last_modified_report_for_mark(KvReport* report, const KvMark* mark);
// The same for close-ups, found by item ID; last modified is the last
// change, NULL when the close-up never changed.
KvReport* kv_report_get_first_report_for_closeup(KvReport* report, gint32 item_id);
KvReport* kv_report_get_erasing_report_for_closeup(KvReport* report, gint32 item_id);
KvReport* kv_report_get_last_modified_report_for_closeup(KvReport* report, gint32 item_id);

// The dates compared: -1, 0 or 1.
int kv_report_compare_dates(const KvReport* a, const KvReport* b);

// The picker text, new UTF-8: the short local date, the description in the
// preferred language and the signature in parentheses, the parts present
// joined by two blanks.
char* kv_util_get_report_string(const KvSettings* settings, const KvReport* report);
