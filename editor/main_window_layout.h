#pragma once

// The main window's sensitivity and visibility rules as a plain function of
// what the session and the canvas are in: which rows show, what the info
// row says and which buttons may be pressed. layout_gui applies the result.

#include <string>

struct KvReport;
struct KvReportType;
struct KvViewAppearance;

struct MainWindowLayoutInput {
    int read_only;
    int editing_mark;
    int editing_closeup;
    // What the canvas shows: no view appearance is the text sheet.
    const KvReportType* report_type;
    const KvReport* report;
    const KvViewAppearance* view_appearance;
    // The canvas's abilities.
    int can_zoom_in;
    int can_zoom_out;
    int can_zoom_to_fit;
    int can_scroll;
    int view_summary_mode;
    int can_toggle_view_summary_mode;
};

struct MainWindowLayout {
    int object_file_menu_sensitive;
    // The report type picker, report menu, report picker and report
    // contents menu.
    int report_controls_sensitive;
    // The zoom column and the margin space beside it.
    int zoom_column_visible;
    int info_row_visible;
    std::string info_text;  // UTF-8
    int learn_more_visible;
    int view_contents_row_visible;
    int add_buttons_sensitive;  // "Add mark" and "Add close-up"
    int drawing_panel_row_visible;
    int closeup_row_visible;
    int zoom_in_sensitive;
    int zoom_out_sensitive;
    int zoom_to_fit_sensitive;
    int teleport_sensitive;
    int view_summary_sensitive;
};

// Marks and close-ups may be added: not read-only, a view is shown and the
// shown report is its type's ongoing report and has an appearance of the
// view.
int main_window_can_modify_view(const MainWindowLayoutInput* input);
MainWindowLayout main_window_layout(const MainWindowLayoutInput* input);

// The report menu's flags (REPORT_MENU_*, main_window_gui.h) for the shown
// report.
int main_window_report_menu_flags(const MainWindowLayoutInput* input);
