#pragma once

// The "Report details" window: a report's short description, date and
// signature.

#include "editor/editor_session.h"
#include "foundation/date.h"

struct KvReport;

// OK stores the three into the report and returns 1; Cancel returns 0.
// With `previous_date` (the report before it), an empty date or one before
// it is refused.
int report_gui_details_window_run(EditorSession* session, KvReport* report, const KvDate* previous_date);
