#pragma once

#include <gtk/gtk.h>

struct KvCsvTable;

// A scrolled table of the records of a CSV table before import, titled by
// its header record; invalid fields in red, invalid records on pink.

#define KV_TYPE_CSV_VIEW (kv_csv_view_get_type())
G_DECLARE_FINAL_TYPE(KvCsvView, kv_csv_view, KV, CSV_VIEW, GtkScrolledWindow)

// The view shows the table's records as they are (validated or not); the
// table outlives the view. An empty table gives an empty scrolled window.
GtkWidget* kv_csv_view_new(KvCsvTable* table);
