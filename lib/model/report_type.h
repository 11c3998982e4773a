#pragma once

// Report types: a kind of report (a condition report, say) with its views
// and its reports, oldest first.

#include "foundation/langstr.h"

#include <glib.h>

struct KvReport;
struct KvView;

struct KvReportType {
    KvLangstr* name;   // owned
    gint32 embryonic;  // only the working report, not started yet
    gint32 ongoing;    // the latest report is open for changes
    KvView* views_head;
    KvView* views_tail;
    KvReport* reports_head;  // oldest first
    KvReport* reports_tail;
    KvReportType* prev;
    KvReportType* next;
};

// A clone of the name (NULL is the empty name), no views, no reports, both
// flags 0.
KvReportType* kv_report_type_new(const KvLangstr* name);
// The same with the legacy name.
KvReportType* kv_report_type_new_legacy(void);
// Sets "Condition Report" for "en-uk" and "Tillståndsrapport" for "sv".
void kv_util_fill_in_legacy_report_type_name(KvLangstr** name);

void kv_report_type_remove(KvReportType* report_type);
// Unlinks and frees the type with its name, views and reports; NULL is
// allowed.
void kv_report_type_destroy(KvReportType* report_type);
int kv_report_type_get_index(const KvReportType* report_type);
void kv_report_type_add_view(KvReportType* report_type, KvView* view);
void kv_report_type_add_report(KvReportType* report_type, KvReport* report);
// 0-based; NULL past the end.
KvView* kv_report_type_get_view(const KvReportType* report_type, int index);
KvReport* kv_report_type_get_report(const KvReportType* report_type, int index);
// The last report, or NULL when there is none.
KvReport* kv_report_type_get_latest_report(const KvReportType* report_type);
// The last report while the type is ongoing, else NULL.
KvReport* kv_report_type_get_ongoing_report(const KvReportType* report_type);
