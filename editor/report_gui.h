#pragma once

// The report lifecycle: starting a report (the first one of an embryonic
// report type, or a new one after the latest), editing its details, and
// finishing and locking the ongoing report. Each returns 1 when something
// changed, so that the caller refreshes its report menu.

#include "editor/editor_session.h"
#include "foundation/date.h"

struct KvReport;
struct KvReportType;

int report_gui_start_new(EditorSession* session, KvReportType* report_type);
// `previous_date` is the date of the report before this one, or NULL.
int report_gui_edit_details(EditorSession* session, KvReport* report, const KvDate* previous_date);
int report_gui_lock(EditorSession* session, KvReportType* report_type);
