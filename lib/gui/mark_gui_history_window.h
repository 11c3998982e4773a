/*
 * Declares the function that builds the mark history window and runs it on the given window stack.
 */
#pragma once

// The read-only window "Mark history".

#include "gui/window_stack.h"

struct KvMark;
struct KvObjectFile;
struct KvReportType;
struct KvSettings;

void kv_mark_gui_history_window_run(KvWindowStack* stack, const KvSettings* settings,
                                    const KvObjectFile* object_file, const KvReportType* report_type,
                                    const KvMark* mark);
