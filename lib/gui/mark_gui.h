#pragma once

// Windows about one mark.

#include "gui/window_stack.h"

struct KvMark;
struct KvObjectFile;
struct KvReportType;
struct KvSettings;

// Shows the mark's history across the reports of its report type.
void kv_mark_gui_show_history(KvWindowStack* stack, const KvSettings* settings, const KvObjectFile* object_file,
                              const KvReportType* report_type, const KvMark* mark);
