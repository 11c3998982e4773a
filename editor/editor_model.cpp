/*
 * Queries and cleanups on the session's object file: finding the report that is being worked on,
 * and dropping remarks that no view appearance uses.
 */
#include "editor/editor_session.h"

#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

KvReport* get_working_report(const KvReportType* report_type)
{
    // Only an embryonic or ongoing report type has a working report; for any other type the result
    // is null.
    if (!report_type->embryonic && !report_type->ongoing) {
        return nullptr;
    }
    return kv_report_type_get_latest_report(report_type);
}

namespace {

bool is_remark_code_in_use(const KvObjectFile* object_file, const char* code)
{
    // Each list has sentinel nodes, so the real entries run from head->next up to the node whose
    // next is null.
    for (KvReportType* type = object_file->report_types_head->next; type->next; type = type->next) {
        for (KvReport* report = type->reports_head->next; report->next; report = report->next) {
            for (KvViewAppearance* appearance = report->view_appearances_head->next; appearance->next;
                 appearance = appearance->next) {
                if (kv_view_appearance_has_remark_code(appearance, code)) {
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

void remove_unused_remarks_from_active_remark_list(EditorSession* session)
{
    KvRemarkList* remarks = session->object_file->remarks;
    KvRemark* remark = remarks->head->next;
    while (remark->next) {
        KvRemark* next = remark->next;
        // A remark without a code is removed as well. next is saved first because
        // kv_remark_destroy frees the current remark.
        if (!remark->code || !is_remark_code_in_use(session->object_file, remark->code)) {
            kv_remark_destroy(remark);
        }
        remark = next;
    }
}
