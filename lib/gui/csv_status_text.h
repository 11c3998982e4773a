#pragma once

struct KvCsvTable;

// The status line shown above a CSV table before import, as Pango markup:
// "Empty data", "No records" (a header only), "%d valid CSV records", or the
// invalid count in red with the total. The first record is the header.
// Validates the table (kv_csv_validate). New text; the caller frees it.
char* kv_csv_status_text(KvCsvTable* table);
