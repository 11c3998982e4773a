/*
 * Decides between the Print window and the legacy printout window, and turns a failed disk-space
 * check into an error message.
 */
#include "gui/printing_gui.h"

#include "foundation/error.h"
#include "foundation/platform.h"
#include "foundation/guards.h"
#include "gui/legacy_printout_gui.h"
#include "gui/legacy_printout_output.h"
#include "gui/message.h"
#include "model/layout.h"

int kv_printing_gui_is_legacy_printing_engine_installed(void)
{
    // Only whether a path comes back matters; the path is not kept past this call.
    kv::GStr exe(kv_legacy_printout_openoffice_session_get_exe_path());
    return exe != nullptr;
}

int kv_printing_gui_may_use_legacy_printing_engine(void)
{
    // The same test as installation, with no further condition.
    return kv_printing_gui_is_legacy_printing_engine_installed();
}

int kv_printing_gui_go_straight_to_legacy_engine(const KvWorkspace* workspace)
{
    if (!kv_printing_gui_is_legacy_printing_engine_installed())
        return 0;
    // An unreadable list counts as not empty, so the Print window is used.
    KvLayoutSummaryList* list = kv_layout_summary_list_read_from_workspace(workspace);
    if (!list)
        return 0;
    // The list is empty when nothing lies between head and tail.
    bool empty = list->head->next == list->tail;
    kv_layout_summary_list_destroy(list);
    return empty;
}

void kv_printing_gui_print_single_file(KvWindowStack* stack, KvWorkspace* workspace, KvObjectFile* object_file,
                                       KvReportType* report_type, KvReport* report, int show_report_selection,
                                       int show_erased_views, int show_erased_marks, int hide_unchanged_marks,
                                       int hide_all_marks, int hide_closeups, int background_style)
{
    // Short-circuit: when the workspace goes straight to the legacy engine, the Print window never
    // runs. Otherwise the legacy window opens only if the user chose it in the Print window.
    if (kv_printing_gui_go_straight_to_legacy_engine(workspace) ||
        kv_printing_gui_configuration_window_run(stack, workspace, object_file, report_type, report,
                                                 show_report_selection, show_erased_views, show_erased_marks,
                                                 hide_unchanged_marks, hide_all_marks, hide_closeups,
                                                 background_style))
        kv_legacy_printout_gui_print_single_object_file(stack, workspace, object_file, report_type, report, 0,
                                                        show_erased_marks, hide_unchanged_marks, hide_all_marks,
                                                        hide_closeups, background_style);
}

int kv_util_assert_enough_disk_space_for_printing_in_folder(KvWindowStack* stack, const char* folder_path)
{
    // On failure, the message shown is the current error chain.
    if (kv_platform_has_enough_disk_space_for_printing_in_folder(folder_path, 0))
        return 1;
    kv_message_show_error(stack, kv_error_get());
    return 0;
}

int kv_util_assert_enough_disk_space_for_printing(KvWindowStack* stack)
{
    return kv_util_assert_enough_disk_space_for_printing_in_folder(stack, nullptr);
}
