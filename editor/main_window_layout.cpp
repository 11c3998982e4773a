/*
 * Turns a snapshot of the editor's state into the main window's sensitivities, visible rows and
 * info text, and into the report menu's flags, without touching any widget. main_window_layout
 * decides between the info row and the view contents row, and it calls main_window_can_modify_view
 * to decide whether the add buttons are sensitive. main_window_report_menu_flags applies the same
 * ongoing-report test to the menu entries.
 */
#include "editor/main_window_layout.h"

#include "editor/editor_session.h"
#include "editor/main_window_gui.h"
#include "model/report.h"
#include "model/report_type.h"
#include "model/view.h"

namespace {

constexpr const char* embryonic_text =
    "No reports of this type exist yet. Until the first report is started, only some things are editable.";
constexpr const char* locked_text = "The selected report is locked.";
constexpr const char* select_ongoing_text = "To make changes, first select the ongoing report.";
constexpr const char* start_new_text = "To make changes, first start a new report.";

}  // namespace

int main_window_can_modify_view(const MainWindowLayoutInput* input)
{
    // With nothing shown, or with no report type or report selected, there is nothing to modify.
    if (input->read_only || !input->view_appearance || !input->report_type || !input->report)
        return 0;
    // Only the ongoing report's views are editable; this is a pointer comparison against the
    // selected report.
    if (kv_report_type_get_ongoing_report(input->report_type) != input->report)
        return 0;
    // The report must also hold an appearance for the view the canvas shows.
    return kv_report_get_view_appearance_for_view(input->report, input->view_appearance->view) != nullptr;
}

MainWindowLayout main_window_layout(const MainWindowLayoutInput* input)
{
    MainWindowLayout layout = {};
    int editing = input->editing_mark || input->editing_closeup;
    int shows_view = input->view_appearance != nullptr;
    layout.object_file_menu_sensitive = !editing && !input->read_only;
    layout.report_controls_sensitive = !editing;
    layout.zoom_column_visible = shows_view;

    const KvReportType* type = input->report_type;
    const KvReport* ongoing = type ? kv_report_type_get_ongoing_report(type) : nullptr;
    // When a writable file shows a report other than the ongoing one, the info row replaces the
    // view contents row, which stays 0 from the zeroed layout.
    if (!input->read_only && type && input->report != ongoing) {
        layout.info_row_visible = 1;
        if (!ongoing && get_working_report(type)) {
            layout.info_text = embryonic_text;
            layout.learn_more_visible = 1;
        } else {
            // For example, a locked report with an ongoing one elsewhere gives the locked sentence
            // followed by the advice to select the ongoing report.
            layout.info_text = std::string(locked_text) + " " + (ongoing ? select_ongoing_text : start_new_text);
        }
    } else {
        // A read-only file also lands here, so it hides the view contents row and leaves the add
        // buttons insensitive.
        layout.view_contents_row_visible = !input->read_only && shows_view && !editing;
        layout.add_buttons_sensitive = layout.view_contents_row_visible && main_window_can_modify_view(input);
    }
    layout.drawing_panel_row_visible = input->editing_mark;
    layout.closeup_row_visible = input->editing_closeup;
    layout.zoom_in_sensitive = input->can_zoom_in;
    layout.zoom_out_sensitive = input->can_zoom_out;
    layout.zoom_to_fit_sensitive = input->can_zoom_to_fit;
    layout.teleport_sensitive = shows_view && !input->view_summary_mode && input->can_scroll;
    layout.view_summary_sensitive = input->can_toggle_view_summary_mode;
    return layout;
}

int main_window_report_menu_flags(const MainWindowLayoutInput* input)
{
    const KvReportType* type = input->report_type;
    int flags = type && type->embryonic ? REPORT_MENU_EMBRYONIC : 0;
    const KvReport* ongoing = type ? kv_report_type_get_ongoing_report(type) : nullptr;
    // A read-only file or a missing type disables both New and Change, while still keeping the
    // embryonic flag.
    if (input->read_only || !type)
        return flags | REPORT_MENU_NEW_INSENSITIVE | REPORT_MENU_CHANGE_INSENSITIVE;
    if (ongoing)
        flags |= REPORT_MENU_NEW_INSENSITIVE;
    // With an ongoing report selected, only New is insensitive; with another report selected, both
    // are; with no ongoing report, only Change is.
    if (!ongoing || input->report != ongoing)
        flags |= REPORT_MENU_CHANGE_INSENSITIVE;
    return flags;
}
