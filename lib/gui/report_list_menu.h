#pragma once

#include <gtk/gtk.h>

struct KvObjectFile;
struct KvReport;
struct KvReportType;
struct KvSettings;

// Popup menus that choose a report of a report type, or a report type of an
// object file. Each drops down under the widget with the current entry
// marked, and returns the chosen record (borrowed), or NULL when the menu
// was dismissed.

KvReport* kv_report_list_menu_run(const KvSettings* settings, const KvReportType* report_type,
                                  const KvReport* current, GtkWidget* widget);
KvReportType* kv_report_type_list_menu_run(const KvSettings* settings, const KvObjectFile* object_file,
                                           const KvReportType* current, GtkWidget* widget);
