#pragma once

#include <gtk/gtk.h>

struct KvObjectFile;
struct KvReportType;
struct KvSettings;

// A toggle button that picks a report type of an object file through the
// report type list menu. It only borrows what it shows and never changes
// its display by itself: the caller's handler of "picked" (one pointer: the
// chosen report type) calls kv_report_type_picker_set_current.

#define KV_TYPE_REPORT_TYPE_PICKER (kv_report_type_picker_get_type())
G_DECLARE_FINAL_TYPE(KvReportTypePicker, kv_report_type_picker, KV, REPORT_TYPE_PICKER, GtkToggleButton)

// An empty label. The settings and object file are borrowed.
GtkWidget* kv_report_type_picker_new(const KvSettings* settings, const KvObjectFile* object_file);
// Shows the report type's name in the preferred language; NULL empties it.
void kv_report_type_picker_set_current(KvReportTypePicker* picker, KvReportType* report_type);
