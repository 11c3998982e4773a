/*
 * Starts, edits and locks reports. Starting sets a report's details through the details window and
 * gives it a fresh identifier. For an embryonic type that report is the type's working
 * placeholder; otherwise it is a new report after the latest, seeded from it. Cancel or a failed
 * identifier undoes the start through abandon_start. Locking copies the basic data into the
 * ongoing report and freezes its remarks.
 */
#include "editor/report_gui.h"

#include "editor/report_details_gui.h"
#include "foundation/error.h"
#include "gui/message.h"
#include "model/object_file.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/text_sheet.h"

namespace {

// Undoes what starting gave the report: the embryonic type's placeholder
// goes back to no date and no identifier, a new report goes away.
void abandon_start(KvReportType* report_type, KvReport* report)
{
    // The placeholder stays in the type; a new report is destroyed, because it is linked to the
    // type only on success.
    if (report_type->embryonic) {
        kv_date_init_to_empty(&report->date);
        kv_uuid_set_nil(&report->uuid);
    } else {
        kv_report_destroy(report);
    }
}

}  // namespace

int report_gui_start_new(EditorSession* session, KvReportType* report_type)
{
    KvWindowStack* stack = session->window_stack;
    const int embryonic = report_type->embryonic;
    // An embryonic type has no previous report, so its date has no lower bound.
    KvReport* previous = embryonic ? nullptr : kv_report_type_get_latest_report(report_type);
    KvReport* report = embryonic ? get_working_report(report_type) : kv_report_new();
    if (!report)
        return 0;
    // Today is the default date the details window shows.
    kv_date_init_to_today(&report->date);
    if (!report_gui_details_window_run(session, report, previous ? &previous->date : nullptr)) {
        abandon_start(report_type, report);
        return 0;
    }

    // busy_end runs on both paths, before any error message is shown.
    kv_window_stack_busy_begin(stack, 1);
    if (!kv_uuid_generate(&report->uuid)) {
        kv_window_stack_busy_end(stack);
        kv_message_show_error(stack, kv_error_get());
        abandon_start(report_type, report);
        return 0;
    }
    session->is_modified = 1;
    report_type->ongoing = 1;
    // The placeholder is already in the type, so only the flag changes.
    if (embryonic) {
        report_type->embryonic = 0;
    } else {
        kv_report_type_add_report(report_type, report);
        if (previous) {
            // The new report takes over the previous one's text segments and view appearances.
            kv_text_sheet_copy_segments(report->text_sheet, previous->text_sheet);
            kv_report_copy_view_appearances(report, previous);
        }
    }
    kv_window_stack_busy_end(stack);
    return 1;
}

int report_gui_edit_details(EditorSession* session, KvReport* report, const KvDate* previous_date)
{
    if (!report_gui_details_window_run(session, report, previous_date))
        return 0;
    session->is_modified = 1;
    return 1;
}

int report_gui_lock(EditorSession* session, KvReportType* report_type)
{
    KvReport* report = kv_report_type_get_ongoing_report(report_type);
    // Without an ongoing report nothing happens and 0 comes back.
    if (!report)
        return 0;
    KvWindowStack* stack = session->window_stack;
    if (!kv_message_ask_yes_no_question(stack, 0, 0,
                                        "Locking the report makes all your changes permanent. Do you really "
                                        "want to lock the ongoing report?"))
        return 0;

    kv_window_stack_busy_begin(stack, 1);
    KvObjectFile* object_file = session->object_file;
    kv_text_sheet_segment_copy_contents(report->text_sheet->basic_data_segment, object_file->basic_data_segment);
    // Read while the report is still the working one, so that the codes
    // are described from the live remarks.
    KvRemarkList* remarks = kv_object_file_get_remark_list_for_report(object_file, report_type, report, 1);
    // The fresh list replaces the report's remarks, and the old list is destroyed.
    kv_remark_list_destroy(report->remarks);
    report->remarks = remarks;
    report_type->ongoing = 0;
    session->is_modified = 1;
    kv_window_stack_busy_end(stack);
    return 1;
}
