#pragma once

// The window "Set up fields": adds, edits, deletes and orders the fields of
// a text-sheet row. The row changes only on OK, except that checkbox labels
// edited with "Edit" change at once.

#include "gui/window_stack.h"

struct KvSettings;
struct KvTextSheetRow;

// 1 when the user pressed OK.
int kv_text_sheet_fields_gui_run(KvWindowStack* stack, KvSettings* settings, KvTextSheetRow* row);
