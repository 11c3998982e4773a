/*
 * Serves the "Import CSV file" button: it asks for a CSV file, runs the import window on the
 * program's stack and workspace, and refreshes the list when the window returns nonzero.
 */
#include "foundation/formats.h"
#include "foundation/guards.h"
#include "gui/file_dialog.h"
#include "organiser/csv_import.h"
#include "organiser/csv_import_window.h"
#include "organiser/organiser_main_window.h"

int run_csv_import_window(const char* path)
{
    return csv_import_window_run(organiser_window_stack(), organiser_workspace(), path);
}

void import_csv_callback(OrganiserMainWindow* window)
{
    kv::GStr path(kv_file_dialog_get_file_path_for_reading(organiser_window_stack(), "Open CSV file", nullptr,
                                                           KV_FILE_TYPE_CSV));
    if (path && run_csv_import_window(path.get()))
        refresh_list(window);
}
