#include "gui/csv_status_text.h"

#include "foundation/csv.h"
#include "foundation/dlist.h"

char* kv_csv_status_text(KvCsvTable* table)
{
    // A table with no fields at all is reported before any validation runs.
    if (kv_csv_table_get_max_field_count(table) == 0)
        return g_strdup("Empty data");
    kv_csv_validate(table);
    int total = 0;
    int invalid = 0;
    bool header = true;
    // The first record is the header and is neither counted nor checked. For example, a header and
    // three records, one of them flagged, give "1 invalid CSV record(s) [3 total]".
    KV_DLIST_FOR(record, table->head) {
        if (header) {
            header = false;
            continue;
        }
        total++;
        if (record->validation_flags != 0)
            invalid++;
    }
    if (total == 0)
        return g_strdup("No records");
    if (invalid > 0)
        return g_strdup_printf("<span color=\"red\">%d invalid CSV record(s)</span> [%d total]", invalid, total);
    return g_strdup_printf("%d valid CSV records", total);
}
