/*
 * Applies the window's rows in two passes. First the types no row holds are destroyed; then each
 * row's type takes its name, and unlinked types join the object file.
 */
#include "editor/report_type_rows.h"

#include "foundation/dlist.h"
#include "foundation/langstr.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"

#include <algorithm>

int report_type_is_new(const KvReportType* report_type)
{
    // Linked types always have neighbours, because the lists have sentinel ends.
    return !report_type->prev && !report_type->next;
}

void apply_report_type_rows(KvObjectFile* object_file, std::span<ReportTypeRow> rows,
                            void (*before_destroy)(KvReportType* report_type, void* data), void* data)
{
    // The tail sentinel has no next, which ends the loop; next is saved before the type can be
    // destroyed.
    for (KvReportType* type = object_file->report_types_head->next; type->next;) {
        KvReportType* next = type->next;
        const bool listed =
            std::any_of(rows.begin(), rows.end(), [type](const ReportTypeRow& row) { return row.report_type == type; });
        if (!listed) {
            if (before_destroy)
                before_destroy(type, data);
            kv_report_type_destroy(type);
        }
        type = next;
    }
    for (ReportTypeRow& row : rows) {
        KvReportType* type = row.report_type;
        kv_langstr_free(type->name);
        type->name = row.name;
        // The name now belongs to the type; nulling it keeps the caller from freeing it.
        row.name = nullptr;
        if (report_type_is_new(type)) {
            kv_report_type_add_report(type, kv_report_new());
            kv_object_file_add_report_type(object_file, type);
        }
    }
}
