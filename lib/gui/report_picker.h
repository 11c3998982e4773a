#pragma once

#include <gtk/gtk.h>

struct KvReport;
struct KvReportType;
struct KvSettings;

// A picker of a report of one report type, shaped like the generic picker,
// with a padlock that tells the ongoing report (open) from finished ones
// (closed). It only borrows what it shows and never changes its display by
// itself: the caller's handler of "picked" (two pointers: the report type
// and the chosen report) calls kv_report_picker_set_current.

#define KV_TYPE_REPORT_PICKER (kv_report_picker_get_type())
G_DECLARE_FINAL_TYPE(KvReportPicker, kv_report_picker, KV, REPORT_PICKER, GtkBin)

// Shows nothing and is insensitive. The settings are borrowed.
GtkWidget* kv_report_picker_new(const KvSettings* settings);
// Shows the report of the report type; either may be NULL.
void kv_report_picker_set_current(KvReportPicker* picker, KvReportType* report_type, KvReport* report);
