#pragma once

#include <gtk/gtk.h>

struct KvCsvTable;

// The status line under a CSV table before import: how many records it
// holds and how many of them are invalid.

#define KV_TYPE_CSV_STATUS_BAR (kv_csv_status_bar_get_type())
G_DECLARE_FINAL_TYPE(KvCsvStatusBar, kv_csv_status_bar, KV, CSV_STATUS_BAR, GtkFrame)

// Validates the table (kv_csv_validate) to count its invalid records.
GtkWidget* kv_csv_status_bar_new(KvCsvTable* table);
