/*
 * Opens the history window for one mark on the caller's window stack, passing every argument
 * through unchanged.
 */
#include "gui/mark_gui.h"

#include "gui/mark_gui_history_window.h"

void kv_mark_gui_show_history(KvWindowStack* stack, const KvSettings* settings, const KvObjectFile* object_file,
                              const KvReportType* report_type, const KvMark* mark)
{
    kv_mark_gui_history_window_run(stack, settings, object_file, report_type, mark);
}
